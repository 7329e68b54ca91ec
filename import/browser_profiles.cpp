// Where each browser keeps its profiles on Linux.

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "app/c_handle.h"
#include "import/browser_bookmarks.h"

namespace {

bool HasFile(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

std::string Value(GKeyFile* file, const char* group, const char* key) {
  BKCHandle<gchar, g_free> value(g_key_file_get_string(file, group, key, nullptr));
  return value ? value.get() : "";
}

// A profile's Path: relative to the folder of profiles.ini unless it says otherwise.
std::string ProfileDir(const std::string& base, const std::string& path, bool relative) {
  if (path.empty()) return "";
  return relative ? base + "/" + path : path;
}

// The default profiles named by base/profiles.ini: the installations' defaults
// (what Firefox opens today), then the one marked Default=1, then the rest.
void FirefoxProfiles(const std::string& base, std::vector<std::string>& found) {
  BKCHandle<GKeyFile, g_key_file_free> ini(g_key_file_new());
  if (!g_key_file_load_from_file(ini.get(), (base + "/profiles.ini").c_str(), G_KEY_FILE_NONE,
                                 nullptr))
    return;
  BKCHandle<gchar*, g_strfreev> groups(g_key_file_get_groups(ini.get(), nullptr));
  std::vector<std::string> installs, marked, rest;
  for (gchar** group = groups.get(); group && *group; ++group) {
    const std::string name = *group;
    if (name.rfind("Install", 0) == 0) {
      // An installation's Default is always relative to the folder.
      installs.push_back(ProfileDir(base, Value(ini.get(), *group, "Default"), true));
    } else if (name.rfind("Profile", 0) == 0) {
      const std::string dir = ProfileDir(base, Value(ini.get(), *group, "Path"),
                                         Value(ini.get(), *group, "IsRelative") != "0");
      (Value(ini.get(), *group, "Default") == "1" ? marked : rest).push_back(dir);
    }
  }
  for (const auto* list : {&installs, &marked, &rest}) {
    for (const std::string& dir : *list) {
      if (dir.empty() || !HasFile(dir + "/places.sqlite")) continue;
      bool seen = false;
      for (const std::string& f : found) seen = seen || f == dir;
      if (!seen) found.push_back(dir);
    }
  }
}

}  // namespace

const char* BKBrowserStoreName(BKBrowser browser) {
  return browser == BKBrowser::firefox ? "places.sqlite" : "Bookmarks";
}

std::vector<std::string> BKFindBrowserProfiles(BKBrowser browser, const std::string& home,
                                               const std::string& configHome) {
  std::vector<std::string> found;
  if (home.empty()) return found;
  // A relative $XDG_CONFIG_HOME is to be ignored.
  const std::string config =
      configHome.empty() || configHome[0] != '/' ? home + "/.config" : configHome;
  if (browser == BKBrowser::firefox) {
    // Firefox keeps using ~/.mozilla where it has one; new installations
    // start in the configuration folder.
    for (const std::string& base :
         {home + "/.mozilla/firefox", config + "/mozilla/firefox",
          home + "/snap/firefox/common/.mozilla/firefox",
          home + "/.var/app/org.mozilla.firefox/.mozilla/firefox",
          home + "/.var/app/org.mozilla.firefox/config/mozilla/firefox"}) {
      FirefoxProfiles(base, found);
    }
    return found;
  }
  // Each browser's folder below the configuration folder, and where its flatpak keeps it.
  const struct {
    const char* m_szFolder;
    const char* m_szFlatpak;
  } browsers[] = {
      {"chromium", "org.chromium.Chromium"},
      {"google-chrome", "com.google.Chrome"},
      {"microsoft-edge", "com.microsoft.Edge"},
      {"BraveSoftware/Brave-Browser", "com.brave.Browser"},
      {"vivaldi", "com.vivaldi.Vivaldi"},
  };
  std::vector<std::string> candidates;
  for (const auto& b : browsers) candidates.push_back(config + "/" + b.m_szFolder + "/Default");
  candidates.push_back(home + "/snap/chromium/common/chromium/Default");
  for (const auto& b : browsers) {
    candidates.push_back(home + "/.var/app/" + b.m_szFlatpak + "/config/" + b.m_szFolder +
                         "/Default");
  }
  for (const std::string& dir : candidates) {
    if (HasFile(dir + "/Bookmarks")) found.push_back(dir);
  }
  return found;
}

std::vector<std::string> BKFindBrowserProfiles(BKBrowser browser) {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return BKFindBrowserProfiles(browser, home ? home : "", config ? config : "");
}
