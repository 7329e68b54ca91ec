#include "store/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

// ENOENT means a missing file only when the folder is there; a missing folder
// is a bad path, as the Windows program reported it.
BKFileCause OpenCause(int err, const std::string& path) {
  if (err == ENOENT && !BKIsDirectory(BKParentDir(path))) return BKFileCause::badPath;
  return BKCauseFromErrno(err);
}

void SetError(BKFileError& error, BKFileCause cause, const std::string& path) {
  error.m_cause = cause;
  error.m_strFileName = path;
}

// Only what a text file can be: no folder, and with the regular-only rule no
// FIFO, socket or device and nothing too large.
bool Acceptable(const struct stat& st, const BKLockRule& rule) {
  if (S_ISDIR(st.st_mode)) return false;
  if (!rule.m_bRegularOnly) return true;
  return S_ISREG(st.st_mode) && (rule.m_nMaxBytes < 0 || st.st_size <= rule.m_nMaxBytes);
}

// Takes the lock, polling while another process holds it: a writer holds an
// item only for the moment of its rewrite.
int LockWithin(int fd, int waitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || Clock::now() >= deadline) return errno;
    const struct timespec nap = {0, 5 * 1000 * 1000};
    nanosleep(&nap, nullptr);
  }
}

}  // namespace

bool BKIsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool BKSameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string BKParentDir(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

BKLockedFile::~BKLockedFile() { Close(); }

BKLockedFile::BKLockedFile(BKLockedFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

BKLockedFile& BKLockedFile::operator=(BKLockedFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

bool BKLockedFile::Open(const std::string& path, int flags, BKFileError& error,
                        const BKLockRule& rule) {
  Close();
  int extra = O_CLOEXEC;
  bool looked = false;  // the path was found acceptable just before the open
  if (rule.m_bRegularOnly) {
    // Look before opening: opening a device can have effects of its own.
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      if (!Acceptable(st, rule)) {
        SetError(error, BKFileCause::accessDenied, path);
        return false;
      }
      looked = true;
    }
    extra |= O_NONBLOCK | O_NOCTTY;  // a FIFO must not hang the open
  }
  // A few rounds at most: each one means a writer replaced the file meanwhile.
  for (int round = 0; round < 8; ++round) {
    int fd = open(path.c_str(), flags | extra, 0666);
    if (fd < 0) {
      SetError(error, OpenCause(errno, path), path);
      return false;
    }
    // What was opened is looked at again once locked; only a path not looked
    // at yet is checked before the lock is waited for.
    struct stat st;
    if (!(looked && round == 0) && (fstat(fd, &st) != 0 || !Acceptable(st, rule))) {
      // Reading a folder as a file is refused at the open, as on Windows.
      close(fd);
      SetError(error, BKFileCause::accessDenied, path);
      return false;
    }
    if (int err = LockWithin(fd, rule.m_nWaitMs)) {
      close(fd);
      SetError(error, err == EWOULDBLOCK ? BKFileCause::sharingViolation : BKCauseFromErrno(err),
               path);
      return false;
    }
    struct stat now;
    if (fstat(fd, &st) != 0 || stat(path.c_str(), &now) != 0 || !BKSameFile(st, now)) {
      close(fd);
      continue;
    }
    if (!Acceptable(st, rule)) {  // grew while we waited
      close(fd);
      SetError(error, BKFileCause::accessDenied, path);
      return false;
    }
    if (rule.m_bRegularOnly) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_stat = st;
    return true;
  }
  SetError(error, BKFileCause::sharingViolation, path);
  return false;
}

void BKLockedFile::Close() {
  if (m_fd >= 0) close(m_fd);  // closing drops the lock
  m_fd = -1;
}

int BKLockedFile::Release() {
  const int fd = m_fd;
  m_fd = -1;
  return fd;
}

bool BKWriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool BKReadAll(int fd, std::string& bytes) {
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
}

bool BKReadWholeFile(const std::string& path, std::string& bytes, BKFileError& error,
                     bool* openFailed, off_t maxBytes) {
  if (openFailed) *openFailed = false;
  bytes.clear();
  BKLockedFile file;
  BKLockRule rule;
  rule.m_nWaitMs = kBKLockWaitMs;
  rule.m_bRegularOnly = true;
  rule.m_nMaxBytes = maxBytes;
  if (!file.Open(path, O_RDONLY, error, rule)) {
    if (openFailed) *openFailed = true;
    return false;
  }
  if (!BKReadAll(file.Fd(), bytes)) {
    SetError(error, BKFileCause::generic, path);
    return false;
  }
  return true;
}

bool BKReadListedFile(const std::string& path, std::string& bytes, BKFileError& error,
                      bool* openFailed, off_t maxBytes) {
  return BKReadListedFileAt(AT_FDCWD, path, path, bytes, error, openFailed, maxBytes);
}

bool BKReadListedFileAt(int dirFd, const std::string& name, const std::string& path,
                        std::string& bytes, BKFileError& error, bool* openFailed, off_t maxBytes) {
  if (openFailed) *openFailed = false;
  bytes.clear();
  const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (openFailed) *openFailed = true;
    SetError(error, OpenCause(errno, path), path);
    return false;
  }
  struct stat st;
  BKLockRule rule;
  rule.m_bRegularOnly = true;
  rule.m_nMaxBytes = maxBytes;
  if (fstat(fd, &st) != 0 || !Acceptable(st, rule)) {
    close(fd);
    if (openFailed) *openFailed = true;
    SetError(error, BKFileCause::accessDenied, path);
    return false;
  }
  // One read takes a file of the size it had; one that grew since reads on.
  bytes.resize(static_cast<size_t>(st.st_size) + 1);
  ssize_t n;
  do {
    n = read(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  bool ok = n >= 0;
  bytes.resize(ok ? static_cast<size_t>(n) : 0);
  if (ok && static_cast<size_t>(n) > static_cast<size_t>(st.st_size)) ok = BKReadAll(fd, bytes);
  close(fd);
  if (!ok) SetError(error, BKFileCause::generic, path);
  return ok;
}

std::vector<std::string> BKSplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    size_t len = end - start;
    if (lf != std::string_view::npos && len > 0 && text[end - 1] == '\r') --len;
    lines.emplace_back(text.substr(start, len));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

std::string BKJoinLinesCRLF(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}
