#pragma once
// Registers the canvas file types for the current user (desktop entry, MIME package,
// mimeapps.list), at every start. Never throws and never stops the start.
#include <optional>
#include <string>

namespace quillo {

// For the program at `exe_path`, in the folders the environment names. Returns false when any
// step failed (the caller ignores it).
bool register_file_associations(const std::string& exe_path);
// The same, with the program's icon (PNG bytes, square) shown for the canvas files.
bool register_file_associations(const std::string& exe_path, const std::string& icon_png);

namespace file_types {

struct XdgHomes {
  std::string data_home;    // $XDG_DATA_HOME, default ~/.local/share
  std::string config_home;  // $XDG_CONFIG_HOME, default ~/.config
};

std::optional<XdgHomes> xdg_homes();

// Writes what differs from the wanted state, then refreshes the MIME and desktop databases
// when their tools exist. Every step is tried; returns false when any failed.
bool install_file_types(const std::string& exe_path, const XdgHomes& homes, const std::string& icon_png = {});

}  // namespace file_types
}  // namespace quillo
