// Where a Netscape-format bookmark file usually lies on this system: the old
// Netscape home, a Mozilla-family profile (Firefox writes bookmarks.html there
// when browser.bookmarks.autoExportHTML is set), or the home directory itself.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "import/netscape_importer.h"

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// "<dir>/*/bookmarks.html" in name order, so the proposal does not change from run to run.
bool FindInProfiles(const fs::path& dir, std::string& found) {
  std::error_code ec;
  std::vector<fs::path> profiles;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    profiles.push_back(it->path());
  }
  std::sort(profiles.begin(), profiles.end());
  for (const fs::path& profile : profiles) {
    fs::path candidate = profile / "bookmarks.html";
    if (IsFile(candidate)) {
      found = candidate.string();
      return true;
    }
  }
  return false;
}

}  // namespace

bool BKNetscapeImporter::FindBookmarkFile(std::string& path) {
  const char* homeEnv = std::getenv("HOME");
  if (!homeEnv || !*homeEnv) return false;
  const fs::path home = homeEnv;

  if (IsFile(home / ".netscape" / "bookmarks.html")) {
    path = (home / ".netscape" / "bookmarks.html").string();
    return true;
  }
  const fs::path profileDirs[] = {
      home / ".mozilla" / "firefox",
      home / "snap" / "firefox" / "common" / ".mozilla" / "firefox",
      home / ".var" / "app" / "org.mozilla.firefox" / ".mozilla" / "firefox",
      home / ".mozilla" / "seamonkey",
      home / ".mozilla" / "default",
  };
  for (const fs::path& dir : profileDirs) {
    if (FindInProfiles(dir, path)) return true;
  }
  if (IsFile(home / "bookmarks.html")) {
    path = (home / "bookmarks.html").string();
    return true;
  }
  return false;
}
