#include "store/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>

#include "store/ascii_case.h"
#include "store/creation_time.h"

namespace {

struct BKDirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using BKDirHandle = std::unique_ptr<DIR, BKDirCloser>;

using BKDirId = std::pair<dev_t, ino_t>;

// Lists and walks one folder; `seen` holds every directory already taken.
bool WalkInto(const BKFolderRef& folder, std::set<BKDirId>& seen, std::vector<BKFolderRef>& found,
              const BKFolderVisitor& visit) {
  std::vector<BKDirEntry> entries;
  BKListResult listed = BKListDir(folder.m_strFull, entries);
  if (listed == BKListResult::vanished) return false;
  if (visit) visit(folder, entries);
  for (const BKDirEntry& entry : entries) {
    if (!entry.m_bDirectory) continue;
    BKFolderRef child{folder.m_strRel + "\\" + entry.m_strName,
                      folder.m_strFull + "/" + entry.m_strName};
    struct stat st;
    if (stat(child.m_strFull.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return false;
      continue;  // a link we may not follow: no folder
    }
    if (!S_ISDIR(st.st_mode)) return false;  // replaced by a file meanwhile
    if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
    found.push_back(child);
    if (!WalkInto(child, seen, found, visit)) return false;
  }
  return true;
}

}  // namespace

bool BKNameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(BKLowerAscii(a[i]));
    auto cb = static_cast<unsigned char>(BKLowerAscii(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool BKHasUrlExtension(const std::string& name) { return BKEndsWithNoCase(name, ".url"); }

BKListResult BKListDir(const std::string& fullPath, std::vector<BKDirEntry>& entries) {
  entries.clear();
  BKDirHandle dir(opendir(fullPath.c_str()));
  if (!dir) {
    return errno == ENOENT || errno == ENOTDIR ? BKListResult::vanished : BKListResult::unreadable;
  }
  int fd = dirfd(dir.get());
  for (;;) {
    errno = 0;
    const dirent* ent = readdir(dir.get());
    if (!ent) {
      if (errno != 0) {
        entries.clear();
        return BKListResult::unreadable;
      }
      break;
    }
    std::string name = ent->d_name;
    if (name == "." || name == ".." || name.find('\\') != std::string::npos) continue;
    BKDirEntry entry{name, ent->d_type == DT_DIR, ent->d_type == DT_REG};
    if (ent->d_type == DT_LNK || ent->d_type == DT_UNKNOWN) {
      struct stat st;
      bool found = fstatat(fd, ent->d_name, &st, 0) == 0;
      entry.m_bDirectory = found && S_ISDIR(st.st_mode);
      entry.m_bRegular = found && S_ISREG(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const BKDirEntry& a, const BKDirEntry& b) {
    return BKNameLess(a.m_strName, b.m_strName);
  });
  return BKListResult::ok;
}

bool BKWalkFolders(const BKFolderRef& start, std::vector<BKFolderRef>& found,
                   const BKFolderVisitor& visit) {
  struct stat st;
  if (stat(start.m_strFull.c_str(), &st) != 0) return false;
  std::set<BKDirId> seen{{st.st_dev, st.st_ino}};
  return WalkInto(start, seen, found, visit);
}

bool BKCreationTime(const std::string& fullPath, time_t& created, uint64_t* pSize) {
  struct statx stx;
  const unsigned mask = STATX_BTIME | STATX_MTIME | (pSize ? STATX_SIZE : 0);
  if (statx(AT_FDCWD, fullPath.c_str(), 0, mask, &stx) != 0) return false;
  // A rewritten file carries the time its first version was made. Not every
  // file system keeps a birth time; the last change of the content is the
  // closest we have then (the inode change time moves on every chmod).
  if (!BKCarriedCreationTime(fullPath, created))
    created = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime.tv_sec : stx.stx_mtime.tv_sec;
  if (pSize) *pSize = stx.stx_size;
  return true;
}
