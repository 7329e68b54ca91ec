#include "app/settings.h"

#include <glib.h>

#include <cstdlib>

#include "app/c_handle.h"

namespace {

using KeyFilePtr = BKCHandle<GKeyFile, g_key_file_free>;

using GText = BKCHandle<gchar, g_free>;

// The key file as it is on disk, or empty when it is missing or unreadable.
KeyFilePtr LoadSettings(const std::string& settingsFile) {
  KeyFilePtr file(g_key_file_new());
  g_key_file_load_from_file(file.get(), settingsFile.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  return file;
}

}  // namespace

std::string BKUserSettingsPath() {
  // Read the environment, not GLib: GLib caches its user directories, and the
  // tests move them.
  const char* config = getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = getenv("HOME");
    base = std::string(home && *home ? home : g_get_home_dir()) + "/.config";
  }
  return base + "/Veldrin/Veldrin.conf";
}

bool BKGetProfileString(const std::string& settingsFile, const std::string& section,
                        const std::string& entry, std::string& value) {
  KeyFilePtr file = LoadSettings(settingsFile);
  GText text(g_key_file_get_string(file.get(), section.c_str(), entry.c_str(), nullptr));
  if (!text) return false;
  value = text.get();
  return true;
}

bool BKWriteProfileString(const std::string& settingsFile, const std::string& section,
                          const std::string& entry, const std::string& value) {
  GText dir(g_path_get_dirname(settingsFile.c_str()));
  if (g_mkdir_with_parents(dir.get(), 0700) != 0) return false;
  KeyFilePtr file = LoadSettings(settingsFile);
  g_key_file_set_string(file.get(), section.c_str(), entry.c_str(), value.c_str());
  // The caller only needs success or failure, so no GError is asked for.
  return g_key_file_save_to_file(file.get(), settingsFile.c_str(), nullptr);
}
