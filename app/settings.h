#pragma once
// The settings store (GLib key file), in place of the registry key of the
// Windows program. Every call names the file: BKPaths::m_szSettingsPath, which
// start-up settles once (DIR/Veldrin.conf when the program directory was given,
// else BKUserSettingsPath()).

#include <string>

constexpr const char* BK_SETTINGS_SECTION = "Settings";
constexpr const char* BK_LAST_SEARCH_ENTRY = "LastSearch";

// The per-user key file, $XDG_CONFIG_HOME/Veldrin/Veldrin.conf (directory not created).
std::string BKUserSettingsPath();
// False when the file or the entry is absent.
bool BKGetProfileString(const std::string& settingsFile, const std::string& section,
                        const std::string& entry, std::string& value);
// Creates the directory and the file as needed; false on failure.
bool BKWriteProfileString(const std::string& settingsFile, const std::string& section,
                          const std::string& entry, const std::string& value);
