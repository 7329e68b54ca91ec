#pragma once
// The per-user settings store: $XDG_CONFIG_HOME/Veldrin/Veldrin.conf (GLib key
// file), in place of the registry key of the Windows program.

#include <string>

constexpr const char* BK_SETTINGS_SECTION = "Settings";
constexpr const char* BK_LAST_SEARCH_ENTRY = "LastSearch";

// Path of the key file (directory not created).
std::string BKSettingsPath();
// False when the file or the entry is absent.
bool BKGetProfileString(const std::string& section, const std::string& entry, std::string& value);
// Creates the directory and the file as needed; false on failure.
bool BKWriteProfileString(const std::string& section, const std::string& entry,
                          const std::string& value);
