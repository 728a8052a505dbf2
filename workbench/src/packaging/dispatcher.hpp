#pragma once
// The workbench's native commands: package_canvas, build_canvas, abort_build.
#include <string>
#include <string_view>

#include "packaging/build_abort.hpp"
#include "packaging/build_queue.hpp"
#include "packaging/package_policy.hpp"
#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/responder.hpp"

namespace quillo::packaging {

// What the build commands share for the life of the program.
struct BuildContext {
  explicit BuildContext(PackagePlaces places_in) : places(std::move(places_in)) {}
  // Drops the builds that have not started, ends the running step's process tree and waits for
  // the build thread.
  ~BuildContext();
  BuildContext(const BuildContext&) = delete;
  BuildContext& operator=(const BuildContext&) = delete;

  const PackagePlaces places;
  BuildAbort abort;
  BuildQueue queue;
};

// The command handler. Runs on the main thread: it reads the arguments there and hands the
// body of a build to the build thread; abort_build answers at once. `app` must outlive `build`.
void dispatch(shell::AppHandle& app, BuildContext& build, const std::string& command, const shell::json& args,
              shell::Responder reply);

// The same, for a bridge that still has the text of the argument object: a parsed document
// cannot show a member written twice, so only this form rejects a step object with a
// duplicate field. `args` is used when `args_text` is not valid JSON.
void dispatch_with_text(shell::AppHandle& app, BuildContext& build, const std::string& command,
                        std::string_view args_text, const shell::json& args, shell::Responder reply);

}  // namespace quillo::packaging
