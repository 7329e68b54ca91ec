#include "store/write_temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "store/file_update.h"
#include "store/text_file.h"

namespace {

// ".vd~" and six random characters: short, so that a target name of 255 bytes
// can still be rewritten, and never ending in ".url".
std::string TempName() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string name = ".vd~";
  for (int i = 0; i < 6; ++i) name += kChars[rng() % (sizeof kChars - 1)];
  return name;
}

// Links the unnamed file behind fd under path.
bool LinkUnnamed(int fd, const std::string& path) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // Without /proc a privileged process can still link the descriptor itself.
  return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// The mark only this program's temporaries carry: the sweep removes a file by
// it, never by its name alone, so a user's file that happens to be called
// ".vd~abcdef" stays. On a file system without extended attributes nothing is
// marked, and a killed run's temporary stays behind (hidden, never an item).
constexpr char kMark[] = "user.veldrin.temp";

void Mark(int fd) {
  if (fsetxattr(fd, kMark, "1", 1, 0) != 0) {
    // unmarked: never swept
  }
}

// Off once the content has its final name, which is no temporary's.
void Unmark(int fd) {
  if (fremovexattr(fd, kMark) != 0) {
    // never marked
  }
}

bool IsMarked(int fd) {
  char value[2];
  return fgetxattr(fd, kMark, value, sizeof value) >= 0;
}

}  // namespace

BKWriteTemp::~BKWriteTemp() {
  // Removed while still locked, so no sweep ever sees it unlocked.
  if (!m_strPath.empty()) unlink(m_strPath.c_str());
  if (m_fd >= 0) close(m_fd);
}

bool BKWriteTemp::Create(const std::string& dir) {
  m_strDir = dir;
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) {
    // Nobody can reach it, nor does a crash leave it, before it has a name:
    // locked and marked when it gets one.
    m_fd = fd;
    return true;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;

  // A file system without unnamed files: create a named one and lock it. A
  // sweep may take it for stale between the two steps; it is kept only when the
  // name still holds it once locked.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = dir + "/" + TempName();
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    struct stat mine, named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
        lstat(path.c_str(), &named) == 0 && BKSameFile(mine, named)) {
      Mark(fd);
      m_fd = fd;
      m_strPath = path;
      return true;
    }
    close(fd);
  }
  errno = EEXIST;
  return false;
}

bool BKWriteTemp::LinkAs(const std::string& path) {
  if (m_strPath.empty()) return LinkUnnamed(m_fd, path);  // never marked
  if (renameat2(AT_FDCWD, m_strPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL) return false;
    // A file system without renameat2 flags: link, then drop the temporary name.
    if (link(m_strPath.c_str(), path.c_str()) != 0) return false;
    unlink(m_strPath.c_str());
  }
  m_strPath.clear();
  Unmark(m_fd);
  return true;
}

bool BKWriteTemp::Name() {
  if (!m_strPath.empty()) return true;
  flock(m_fd, LOCK_EX);  // unnamed so far, so nobody else holds it: taken at once
  Mark(m_fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = m_strDir + "/" + TempName();
    if (LinkUnnamed(m_fd, path)) {
      m_strPath = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool BKWriteTemp::RenameOver(const std::string& target) {
  if (!Name() || rename(m_strPath.c_str(), target.c_str()) != 0) return false;
  m_strPath.clear();
  Unmark(m_fd);
  return true;
}

int BKWriteTemp::Release() {
  if (m_fd < 0 || !m_strPath.empty()) return -1;
  flock(m_fd, LOCK_UN);
  const int fd = m_fd;
  m_fd = -1;
  return fd;
}

bool BKIsTempFileName(const std::string& name) {
  if (name.size() != 10 || name.compare(0, 4, ".vd~") != 0) return false;
  for (size_t i = 4; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

void BKRemoveStaleTempFiles(const std::string& dirFullPath) {
  DIR* dir = opendir(dirFullPath.c_str());
  if (!dir) return;
  const int dirFd = dirfd(dir);
  while (const struct dirent* entry = readdir(dir)) {
    if (!BKIsTempFileName(entry->d_name)) continue;
    int fd =
        openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    // A live writer holds its temporary's lock from before it had a name until
    // it is gone; a lock we can take belongs to nobody. Removed while we hold
    // it, and only if the name still holds the file we locked.
    struct stat locked, named;
    if (fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && IsMarked(fd) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        BKSameFile(locked, named)) {
      unlinkat(dirFd, entry->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
}
