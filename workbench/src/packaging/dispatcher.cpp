#include "packaging/dispatcher.hpp"

#include <mutex>
#include <optional>

#include "packaging/arg_value.hpp"
#include "packaging/build_abort.hpp"
#include "packaging/build_args.hpp"
#include "packaging/build_commands.hpp"
#include "packaging/step_runner.hpp"

namespace quillo::packaging {

namespace {

template <class T>
void answer(const shell::Responder& reply, Result<T> result) {
  if (failed(result))
    reply.reject(std::move(std::get<Error>(result).text));
  else
    reply.resolve(std::move(std::get<T>(result)));
}

// `read` builds the argument tree only for the commands that take arguments.
template <class ReadArgs>
void route(shell::AppHandle& app, BuildAbort& abort, const std::string& command, ReadArgs&& read,
           shell::Responder reply) {
  static std::once_flag sigpipe_once;
  std::call_once(sigpipe_once, ignore_sigpipe);

  if (command == "abort_build") {
    reply.resolve(abort_build(abort));
  } else if (command == "package_canvas") {
    auto args = read_package_canvas_args(read());
    if (failed(args)) return reply.reject(error_of(args));
    abort.run_build([&app, &abort, args = std::get<PackageCanvasArgs>(std::move(args)), reply] {
      answer(reply, package_canvas(app, abort, args.steps, args.installer_path));
    });
  } else if (command == "build_canvas") {
    auto args = read_build_canvas_args(read());
    if (failed(args)) return reply.reject(error_of(args));
    abort.run_build([&app, &abort, dir = std::get<BuildCanvasArgs>(std::move(args)).build_dir, reply] {
      answer(reply, build_canvas(app, abort, dir));
    });
  } else {
    reply.reject("command " + command + " not found");
  }
}

}  // namespace

void dispatch(shell::AppHandle& app, BuildAbort& abort, const std::string& command, const shell::json& args,
              shell::Responder reply) {
  route(app, abort, command, [&] { return ArgValue::from_json(args); }, std::move(reply));
}

void dispatch_with_text(shell::AppHandle& app, BuildAbort& abort, const std::string& command,
                        std::string_view args_text, const shell::json& args, shell::Responder reply) {
  route(
      app, abort, command,
      [&] {
        if (auto tree = ArgValue::from_text(args_text)) return std::move(*tree);
        return ArgValue::from_json(args);
      },
      std::move(reply));
}

}  // namespace quillo::packaging
