#include "store/folder_walk.h"
#include "app/c_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "store/ascii_case.h"
#include "store/creation_time.h"

namespace {

using DirHandle = BKCHandle<DIR, closedir>;

using DirId = std::pair<dev_t, ino_t>;

// The entries of an open directory; false on a read error (entries left empty).
bool ListOpenDir(DIR* dir, std::vector<BKDirEntry>& entries) {
  entries.clear();
  const int fd = dirfd(dir);
  for (;;) {
    errno = 0;
    const dirent* ent = readdir(dir);
    if (!ent) {
      if (errno != 0) {
        entries.clear();
        return false;
      }
      break;
    }
    const char* name = ent->d_name;
    if ((name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) ||
        std::strchr(name, '\\')) {
      continue;
    }
    BKDirEntry entry{name, ent->d_type == DT_DIR, ent->d_type == DT_REG};
    // Only a link, or a file system that does not tell the type, needs a look.
    if (ent->d_type == DT_LNK || ent->d_type == DT_UNKNOWN) {
      struct stat st;
      bool found = fstatat(fd, name, &st, 0) == 0;
      entry.m_bDirectory = found && S_ISDIR(st.st_mode);
      entry.m_bRegular = found && S_ISREG(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const BKDirEntry& a, const BKDirEntry& b) {
    return BKNameLess(a.m_strName, b.m_strName);
  });
  return true;
}

// Lists and walks one open folder; `seen` holds every directory already taken.
// Each folder is opened once, relative to its parent, and its identity taken
// from the open descriptor: no look-up by path per folder.
bool WalkInto(const BKFolderRef& folder, DirHandle dir, std::set<DirId>& seen,
              std::vector<BKFolderRef>& found, const BKFolderVisitor& visit) {
  std::vector<BKDirEntry> entries;
  ListOpenDir(dir.get(), entries);  // a folder that cannot be read has no children
  if (visit) visit(folder, entries);
  const int fd = dirfd(dir.get());
  for (const BKDirEntry& entry : entries) {
    if (!entry.m_bDirectory) continue;
    BKFolderRef child{folder.m_strRel + "\\" + entry.m_strName,
                      folder.m_strFull + "/" + entry.m_strName};
    // O_DIRECTORY: whatever took the name meanwhile is never opened as a file.
    const int childFd = openat(fd, entry.m_strName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (childFd < 0) {
      const int err = errno;
      if (err == ENOENT || err == ENOTDIR) return false;  // gone, or replaced by a file
      // A folder we may not read is still a folder, without children; a link
      // we may not follow is none.
      if (fstatat(fd, entry.m_strName.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
      if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
      found.push_back(child);
      if (visit) visit(child, {});
      continue;
    }
    if (fstat(childFd, &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) {
      close(childFd);
      continue;
    }
    DirHandle childDir(fdopendir(childFd));
    if (!childDir) {
      close(childFd);
      continue;
    }
    found.push_back(child);
    if (!WalkInto(child, std::move(childDir), seen, found, visit)) return false;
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
  DirHandle dir(opendir(fullPath.c_str()));
  if (!dir) {
    return errno == ENOENT || errno == ENOTDIR ? BKListResult::vanished : BKListResult::unreadable;
  }
  return ListOpenDir(dir.get(), entries) ? BKListResult::ok : BKListResult::unreadable;
}

bool BKWalkFolders(const BKFolderRef& start, std::vector<BKFolderRef>& found,
                   const BKFolderVisitor& visit) {
  DirHandle dir(opendir(start.m_strFull.c_str()));
  struct stat st;
  if (!dir) {
    // A start folder that cannot be read has no children.
    if (errno == ENOENT || errno == ENOTDIR || stat(start.m_strFull.c_str(), &st) != 0)
      return false;
    if (visit) visit(start, {});
    return true;
  }
  if (fstat(dirfd(dir.get()), &st) != 0) return false;
  std::set<DirId> seen{{st.st_dev, st.st_ino}};
  return WalkInto(start, std::move(dir), seen, found, visit);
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
