#include "app/settings.h"
#include "app/c_handle.h"

#include <glib.h>

#include <cstdlib>
#include <memory>

#include "app/globals.h"

namespace {

using KeyFilePtr = BKCHandle<GKeyFile, g_key_file_free>;

using GText = BKCHandle<gchar, g_free>;

// The key file as it is on disk, or empty when it is missing or unreadable.
KeyFilePtr LoadSettings() {
  KeyFilePtr file(g_key_file_new());
  g_key_file_load_from_file(file.get(), BKSettingsPath().c_str(), G_KEY_FILE_KEEP_COMMENTS,
                            nullptr);
  return file;
}

}  // namespace

std::string BKSettingsPath() {
  // A given program directory holds its own settings: a scratch collection
  // must not move the marks of the user's real one.
  if (!g_paths.m_szSettingsPath.empty()) return g_paths.m_szSettingsPath;
  // Read the environment each time: GLib caches its user directories, and the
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

bool BKGetProfileString(const std::string& section, const std::string& entry, std::string& value) {
  KeyFilePtr file = LoadSettings();
  GText text(g_key_file_get_string(file.get(), section.c_str(), entry.c_str(), nullptr));
  if (!text) return false;
  value = text.get();
  return true;
}

bool BKWriteProfileString(const std::string& section, const std::string& entry,
                          const std::string& value) {
  std::string path = BKSettingsPath();
  GText dir(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(dir.get(), 0700) != 0) return false;
  KeyFilePtr file = LoadSettings();
  g_key_file_set_string(file.get(), section.c_str(), entry.c_str(), value.c_str());
  // The caller only needs success or failure, so no GError is asked for.
  return g_key_file_save_to_file(file.get(), path.c_str(), nullptr);
}
