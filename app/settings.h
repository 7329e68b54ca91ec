#pragma once
// The settings store (GLib key file), in place of the registry key of the
// Windows program: DIR/Veldrin.conf when the program directory was given
// (--home DIR, VELDRIN_HOME), else the per-user $XDG_CONFIG_HOME/Veldrin/Veldrin.conf.

#include <string>

constexpr const char* BK_SETTINGS_SECTION = "Settings";
constexpr const char* BK_LAST_SEARCH_ENTRY = "LastSearch";

// Path of the key file as g_paths.Build decided it (directory not created).
std::string BKSettingsPath();
// False when the file or the entry is absent.
bool BKGetProfileString(const std::string& section, const std::string& entry, std::string& value);
// Creates the directory and the file as needed; false on failure.
bool BKWriteProfileString(const std::string& section, const std::string& entry,
                          const std::string& value);
