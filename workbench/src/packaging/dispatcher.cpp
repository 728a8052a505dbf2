/*
 * Routes a page command by its name: arguments are read and checked on the calling thread, then
 * the body of a build is queued and its result or error text goes to the command's responder. The
 * two entry points differ only in how they produce the argument tree. Bad arguments and unknown
 * commands are rejected at once, without touching the queue.
 */
#include "packaging/dispatcher.hpp"

#include <exception>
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

// Runs `body` on the build thread; whatever it throws still answers its command.
template <class Body>
void run_build(BuildContext& build, shell::Responder reply, Body body) {
  // The closure owns the responder and the body, since the caller may have returned by the time
  // the build thread runs it.
  build.queue.run([reply = std::move(reply), body = std::move(body)] {
    try {
      body(reply);
    } catch (const std::exception& e) {
      reply.reject(std::string("the build failed: ") + e.what());
    } catch (...) {
      reply.reject("the build failed");
    }
  });
}

// `read` builds the argument tree only for the commands that take arguments.
template <class ReadArgs>
void route(shell::AppHandle& app, BuildContext& build, const std::string& command, ReadArgs&& read,
           shell::Responder reply) {
  // Handled on the calling thread: queued, it would wait behind the very build it is meant to end.
  if (command == "abort_build") {
    reply.resolve(abort_build(build.abort));
  } else if (command == "package_canvas") {
    auto args = read_package_canvas_args(read());
    if (failed(args)) return reply.reject(error_of(args));
    run_build(build, std::move(reply), [&app, &build, args = std::get<PackageCanvasArgs>(std::move(args))](auto& r) {
      answer(r, package_canvas(app, build.abort, build.places, args.steps, args.installer_path));
    });
  } else if (command == "build_canvas") {
    auto args = read_build_canvas_args(read());
    if (failed(args)) return reply.reject(error_of(args));
    run_build(build, std::move(reply),
              [&app, &build, dir = std::get<BuildCanvasArgs>(std::move(args)).build_dir](auto& r) {
                answer(r, build_canvas(app, build.abort, dir));
              });
  } else {
    reply.reject("command " + command + " not found");
  }
}

}  // namespace

BuildContext::~BuildContext() {
  // Stop comes first: after a kill, a build still in the queue could start a step that the kill no
  // longer reaches.
  queue.stop();
  abort.kill_running(kill_process_tree);
}

void dispatch(shell::AppHandle& app, BuildContext& build, const std::string& command, const shell::json& args,
              shell::Responder reply) {
  route(
      app, build, command, [&] { return ArgValue::from_json(args); }, std::move(reply));
}

void dispatch_with_text(shell::AppHandle& app, BuildContext& build, const std::string& command,
                        std::string_view args_text, const shell::json& args, shell::Responder reply) {
  // The lambda can borrow the text and `args` because route calls it, at most once, before
  // returning; no queued build keeps it.
  route(
      app, build, command,
      [&] {
        if (auto tree = ArgValue::from_text(args_text)) return std::move(*tree);
        return ArgValue::from_json(args);
      },
      std::move(reply));
}

}  // namespace quillo::packaging
