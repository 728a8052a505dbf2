#pragma once
// Settings of build_canvas: the desktop shell's command-line build tool (run through npx), the
// native toolchain its builds need, and where users download what is missing.
#include <string_view>

namespace quillo::packaging::settings {

// Run as `npx <tool> build`; the project's native folder is "src-" + the tool name.
inline constexpr std::string_view kShellToolName = "deskpack";
// Probed with --version before a build; the toolchain's name is what the message shows.
inline constexpr std::string_view kNativeBuildProgram = "cmake";
inline constexpr std::string_view kToolchainName = "CMake";
inline constexpr std::string_view kNodeDownloadUrl = "https://nodejs.org/";
inline constexpr std::string_view kToolchainDownloadUrl = "https://cmake.org/download/";

// On Linux npm and npx are plain programs on PATH.
inline constexpr std::string_view kNpmProgram = "npm";
inline constexpr std::string_view kNpxProgram = "npx";

}  // namespace quillo::packaging::settings
