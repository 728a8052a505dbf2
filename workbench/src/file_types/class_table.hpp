#pragma once
// The file-type registration as the Windows classes table states it, kept as data: the Linux
// layer (xdg_file_types) is derived from these rows, so one can be held against the other.
#include <array>
#include <string_view>

#include "identity.hpp"

namespace quillo::file_types {

enum class ValueData {
  Text,         // the row's text
  IconText,     // the program path followed by ",0"
  CommandText,  // the quoted program path, a space, then the quoted file placeholder
  Empty,
};

struct ClassStep {
  int step;
  std::string_view sub_key;     // below the user's classes key
  std::string_view value_name;  // empty: the key's default value
  ValueData data;
  std::string_view text;  // for ValueData::Text
};

// Steps 4 to 7 are one loop over these, in this order.
inline constexpr std::array<std::string_view, 4> kOpenWithExtensions = {"jsx", "js", "tsx", "ts"};

inline constexpr std::array<ClassStep, 19> kClassSteps = {{
    {1, "Quillo.jsx", "", ValueData::Text, "JSX Component File"},
    {2, "Quillo.jsx\\DefaultIcon", "", ValueData::IconText, ""},
    {3, "Quillo.jsx\\shell\\open\\command", "", ValueData::CommandText, ""},
    {4, ".jsx\\OpenWithProgids", "Quillo.jsx", ValueData::Empty, ""},
    {5, ".js\\OpenWithProgids", "Quillo.jsx", ValueData::Empty, ""},
    {6, ".tsx\\OpenWithProgids", "Quillo.jsx", ValueData::Empty, ""},
    {7, ".ts\\OpenWithProgids", "Quillo.jsx", ValueData::Empty, ""},
    {8, "Quillo.quillodesk", "", ValueData::Text, "ZOQ Apps Canvas"},
    {9, "Quillo.quillodesk\\DefaultIcon", "", ValueData::IconText, ""},
    {10, "Quillo.quillodesk\\shell\\open\\command", "", ValueData::CommandText, ""},
    {11, ".quillodesk", "", ValueData::Text, "Quillo.quillodesk"},
    {12, ".quillodesk", "Content Type", ValueData::Text, "application/x-quillodesk"},
    {13, ".quillodesk\\OpenWithProgids", "Quillo.quillodesk", ValueData::Empty, ""},
    {14, "ZoqApps.zoqapp", "", ValueData::Text, "ZOQ Apps Canvas"},
    {15, "ZoqApps.zoqapp\\DefaultIcon", "", ValueData::IconText, ""},
    {16, "ZoqApps.zoqapp\\shell\\open\\command", "", ValueData::CommandText, ""},
    {17, ".zoqapp", "", ValueData::Text, "ZoqApps.zoqapp"},
    {18, ".zoqapp", "Content Type", ValueData::Text, "application/x-zoqapp"},
    {19, ".zoqapp\\OpenWithProgids", "ZoqApps.zoqapp", ValueData::Empty, ""},
}};

// The source extensions have no content type in the table; these are the MIME types the
// shared MIME database gives such files. Where the database has none, our own package defines
// the type (with the ProgID's description) on top of `parent`, so editors still open them.
struct SourceContentType {
  std::string_view extension;
  std::array<std::string_view, 2> types;  // empty entries unused
  std::string_view parent;                // set: our package defines types[0]
};

inline constexpr std::array<SourceContentType, 4> kSourceContentTypes = {{
    {"jsx", {"text/jsx", ""}, "application/javascript"},
    {"js", {"application/javascript", "text/javascript"}, ""},
    {"tsx", {"text/tsx", ""}, "text/plain"},
    // The database gives *.ts (no TypeScript type) the Qt Linguist type; that is what the
    // file manager asks for when such a file is opened.
    {"ts", {"text/vnd.trolltech.linguist", ""}, ""},
}};

// The desktop entry is named after the program's identifier.
inline constexpr std::string_view kDesktopId = kIdentifier;

}  // namespace quillo::file_types
