#pragma once
// Who the workbench is: the names and version its window, its desktop entry, its folders
// (named after the identifier) and its page's app.getName/app.getVersion show.
#include <string_view>

namespace quillo {

inline constexpr std::string_view kProductName = "ZOQ Apps";
inline constexpr std::string_view kVersion = "0.3.9";
inline constexpr std::string_view kIdentifier = "com.brevaneworks.zoqapps";
inline constexpr std::string_view kAuthors = "Brevane Works";
inline constexpr std::string_view kDescription = "ZOQ Apps desktop app";

}  // namespace quillo
