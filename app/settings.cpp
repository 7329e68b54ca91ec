#include "app/settings.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>

#include "app/c_handle.h"

namespace {

using KeyFilePtr = BKCHandle<GKeyFile, g_key_file_free>;

using GText = BKCHandle<gchar, g_free>;

// A settings file is a few hundred bytes; a larger one is not read.
constexpr off_t kMaxSettingsBytes = 1 << 20;

// The program names this file itself: it is read only as a regular file,
// never through a symbolic link, and a FIFO there never blocks the open.
// 1: read; 0: missing; -1: something else stands there, or it cannot be read.
int ReadSettingsFile(const std::string& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSettingsBytes;
  for (char buffer[4096]; ok;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > static_cast<size_t>(kMaxSettingsBytes)) {
      ok = n == 0;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ok ? 1 : -1;
}

// The key file as it is on disk, or empty when it is missing or unreadable.
// *usable: false when something other than a regular file stands at the path.
KeyFilePtr LoadSettings(const std::string& settingsFile, bool* usable = nullptr) {
  KeyFilePtr file(g_key_file_new());
  std::string text;
  const int read = ReadSettingsFile(settingsFile, text);
  if (usable) *usable = read >= 0;
  if (read > 0) {
    g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_KEEP_COMMENTS,
                              nullptr);
  }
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
  // A link or a FIFO where the settings go is not written through or replaced.
  bool usable = true;
  KeyFilePtr file = LoadSettings(settingsFile, &usable);
  if (!usable) return false;
  g_key_file_set_string(file.get(), section.c_str(), entry.c_str(), value.c_str());
  // The caller only needs success or failure, so no GError is asked for.
  return g_key_file_save_to_file(file.get(), settingsFile.c_str(), nullptr);
}
