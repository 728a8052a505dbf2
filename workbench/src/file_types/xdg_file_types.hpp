#pragma once
// The Linux form of the file-type registration, derived from the classes table: a
// shared-mime-info package, a desktop entry and the user's mimeapps.list. Pure functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::file_types {

struct MimeTypeDefinition {
  std::string type;
  std::string comment;
  std::string glob;
  std::string parent;         // empty: none
  bool program_icon = false;  // files of this type show the program's icon
};

struct LinuxFileTypes {
  std::vector<MimeTypeDefinition> package;  // types our MIME package defines
  std::vector<std::string> default_for;     // we become the default handler (canvas files)
  std::vector<std::string> offered_for;     // listed in "Open with" only (source files)
};

// Reads the classes table: an extension whose default value names a ProgID with an open command
// becomes a type of ours (its "Content Type", the ProgID's description, a glob on the
// extension) with us as its default; an extension that only lists a ProgID under
// OpenWithProgids is offered, through the types of kSourceContentTypes.
LinuxFileTypes linux_file_types();

// One Exec argument: quoted, with the characters the desktop entry format reserves escaped.
std::string quote_exec_argument(std::string_view arg);

// `icon_name` (an icon theme name; empty: none) is given to the types with `program_icon`.
std::string mime_package_xml(const LinuxFileTypes& types, std::string_view icon_name = {});

// Exec runs the program at `program_path` with the opened file as its one argument.
std::string desktop_entry(std::string_view program_path, const LinuxFileTypes& types, std::string_view icon_name = {});

// Width and height of a PNG image; empty when `png` is not one.
std::optional<std::pair<uint32_t, uint32_t>> png_size(std::string_view png);

// Puts `desktop_file` first in [Default Applications] for `default_for` (the others listed stay
// behind it), adds it to the end of [Added Associations] for `offered_for` and takes it out of
// [Added Associations] for `withdrawn`. Every other line, group and comment is kept byte for
// byte; missing groups and keys are added. Nothing is ever written for another program.
std::string update_mimeapps_list(std::string_view existing, std::string_view desktop_file,
                                 const std::vector<std::string>& default_for,
                                 const std::vector<std::string>& offered_for,
                                 const std::vector<std::string>& withdrawn = {});

// The desktop files a mimeapps.list (or defaults.list) names in [Default Applications] for
// exactly `type`, in their order.
std::vector<std::string> default_applications(std::string_view list, std::string_view type);

}  // namespace quillo::file_types
