#include "import/favorites_copy.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "store/ascii_case.h"

namespace fs = std::filesystem;

namespace {

// True when `inner` is `outer` or lies below it (both canonical).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  if (v && *v) return v;
  return fallback ? fallback : "";
}

std::string UserName() {
  const passwd* pw = getpwuid(getuid());
  return EnvOr("USER", pw ? pw->pw_name : nullptr);
}

std::string HomeDir() {
  const passwd* pw = getpwuid(getuid());
  return EnvOr("HOME", pw ? pw->pw_dir : nullptr);
}

}  // namespace

bool BKFavoritesCopy::CopyFolder(const std::string& srcFullPath, const std::string& dstFullPath,
                                 const ProgressFn& progress, int* skipped, const StopFn& stop,
                                 int* links) {
  std::error_code ec;
  // Counted as the copy goes, so that they tell what a stop or failure kept.
  int unusedSkipped = 0, unusedLinks = 0;
  int& nSkipped = skipped ? *skipped : unusedSkipped;
  int& nLinks = links ? *links : unusedLinks;
  nSkipped = nLinks = 0;
  auto stopped = [&stop] { return stop && stop(); };

  fs::path from = fs::path(srcFullPath).lexically_normal();
  if (!from.has_filename()) from = from.parent_path();  // "a/b/" names b
  fs::path name = from.filename();
  if (name.empty() || name == "." || name == "..") return false;
  if (!fs::is_directory(from, ec) || !fs::is_directory(dstFullPath, ec)) return false;

  // Copying a folder into itself would copy its own growing copy without end.
  fs::path realFrom = fs::canonical(from, ec);
  if (ec) return false;
  fs::path realDst = fs::canonical(dstFullPath, ec);
  if (ec || IsWithin(realDst, realFrom)) return false;

  // An existing folder of that name is never merged into: create_directory
  // reports false for it.
  fs::path to = fs::path(dstFullPath) / name;
  if (!fs::create_directory(to, ec)) return false;

  // Links inside the source are never entered by the walk, so a link back to
  // an ancestor cannot make the copy endless. The source itself may be a link
  // (a Wine prefix links its folders): its content is copied. A folder that
  // may not be read is listed but not entered; the copy leaves it out below.
  std::vector<fs::path> entries;
  fs::recursive_directory_iterator it(from, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (stopped()) return false;  // a large tree takes a while to walk
    std::error_code typeEc;
    if (fs::is_directory(it->symlink_status(typeEc)) &&
        access(it->path().c_str(), R_OK | X_OK) != 0)
      it.disable_recursion_pending();
    entries.push_back(it->path().lexically_relative(from));
  }
  if (ec) return false;
  // Parents come before their children in the walk's order.
  const uint64_t total = entries.size();
  if (progress && !progress(0, total)) return false;
  uint64_t done = 0;
  for (const fs::path& entry : entries) {
    if (stopped()) return false;
    const fs::path source = from / entry;
    const fs::file_status status = fs::symlink_status(source, ec);
    if (ec) return false;
    bool copied = false;
    if (fs::is_symlink(status)) {
      // What the link names, if it is a file inside the source.
      std::error_code linkEc;
      const fs::path target = fs::canonical(source, linkEc);
      if (!linkEc && IsWithin(target, realFrom) && fs::is_regular_file(target, linkEc) &&
          access(target.c_str(), R_OK) == 0) {
        copied = fs::copy_file(target, to / entry, ec);
      } else {
        ++nSkipped;
      }
    } else if (fs::is_directory(status)) {
      if (access(source.c_str(), R_OK | X_OK) == 0)
        fs::create_directory(to / entry, ec);
      else
        ++nSkipped;  // its content was never listed
    } else if (fs::is_regular_file(status) && access(source.c_str(), R_OK) == 0) {
      copied = fs::copy_file(source, to / entry, ec);
    } else {
      ++nSkipped;  // a FIFO, socket or device is no bookmark; an unreadable file gives none
    }
    if (ec) return false;
    if (copied && BKEndsWithNoCase(entry.filename().string(), ".url")) ++nLinks;
    if (progress && !progress(++done, total)) return false;
  }
  return true;
}

std::string BKFavoritesCopy::LocateFavorites() {
  std::string prefix = EnvOr("WINEPREFIX", nullptr);
  if (prefix.empty()) {
    std::string home = HomeDir();
    if (home.empty()) return "";
    prefix = home + "/.wine";
  }
  std::error_code ec;
  fs::path users = fs::path(prefix) / "drive_c" / "users";
  std::vector<fs::path> candidates;
  if (std::string user = UserName(); !user.empty())
    candidates.push_back(users / user / "Favorites");
  std::vector<fs::path> others;
  for (fs::directory_iterator it(users, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    others.push_back(it->path() / "Favorites");
  }
  std::sort(others.begin(), others.end());
  candidates.insert(candidates.end(), others.begin(), others.end());
  for (const fs::path& c : candidates) {
    if (fs::is_directory(c, ec)) return c.string();
  }
  return "";
}
