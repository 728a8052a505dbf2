#pragma once
// The packaged app's manifest.json beside the executable: where it is, its text for the page,
// and the bundle id that names the app's web-view profile.
#include <optional>
#include <string>
#include <string_view>

namespace quillo_runtime {

// A text, or the error text in its place.
struct TextResult {
  std::string text;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The folder of `exe` joined with "manifest.json"; "executable has no parent directory" when
// `exe` has no folder.
TextResult manifest_path_for(const std::string& exe);
// The same for the running executable; "current_exe failed: <reason>" when it is unknown.
TextResult manifest_path();
// The running executable's path.
TextResult current_exe();

// The whole file as UTF-8 text, unchanged; "could not read <path>: <reason>" on failure.
TextResult read_text_file(const std::string& path);
// What the page's `read_manifest` answers: read afresh on every call.
TextResult read_manifest();

// Maps every character (one Unicode scalar value at a time) other than an ASCII letter, digit,
// "-" or "." to one "_".
std::string sanitize_bundle_id(std::string_view id);
// Strips Unicode White_Space characters from both ends of UTF-8 text.
std::string trim_unicode_whitespace(std::string_view text);

// The sanitised `bundleId` of a manifest's text, or nullopt when the text is no JSON object,
// has no string `bundleId`, or the id is empty after trimming or dots only after sanitising.
std::optional<std::string> bundle_id_of_manifest(std::string_view text);

}  // namespace quillo_runtime
