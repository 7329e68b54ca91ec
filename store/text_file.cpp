#include "store/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string ParentDir(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means a missing file only when the folder is there; a missing folder
// is a bad path, as the Windows program reported it.
BKFileCause OpenCause(int err, const std::string& path) {
  if (err == ENOENT && !IsDirectory(ParentDir(path))) return BKFileCause::badPath;
  return BKCauseFromErrno(err);
}

void SetError(BKFileError& error, BKFileCause cause, const std::string& path) {
  error.m_cause = cause;
  error.m_strFileName = path;
}

// A temporary file beside the target, removed on destruction unless released.
class BKTempFile {
 public:
  BKTempFile() = default;
  ~BKTempFile() {
    if (m_fd >= 0) close(m_fd);
    if (!m_strPath.empty()) unlink(m_strPath.c_str());
  }
  BKTempFile(const BKTempFile&) = delete;
  BKTempFile& operator=(const BKTempFile&) = delete;

  bool Create(const std::string& target) {
    std::string dir = ParentDir(target);
    std::string name = target.substr(target.rfind('/') + 1);
    std::string tmpl = dir + "/." + name + ".XXXXXX";
    m_fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (m_fd < 0) return false;
    m_strPath = tmpl;
    return true;
  }
  int Fd() const { return m_fd; }
  const std::string& Path() const { return m_strPath; }
  bool CloseFd() {
    int fd = m_fd;
    m_fd = -1;
    return close(fd) == 0;
  }
  void Release() { m_strPath.clear(); }

 private:
  int m_fd = -1;
  std::string m_strPath;
};

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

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

bool BKLockedFile::Open(const std::string& path, int flags, BKFileError& error) {
  Close();
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetError(error, OpenCause(errno, path), path);
    return false;
  }
  // Reading a folder as a file is refused at the open, as on Windows.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    SetError(error, BKFileCause::accessDenied, path);
    return false;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    SetError(error, err == EWOULDBLOCK ? BKFileCause::sharingViolation : BKCauseFromErrno(err),
             path);
    return false;
  }
  m_fd = fd;
  return true;
}

void BKLockedFile::Close() {
  if (m_fd >= 0) close(m_fd);  // closing drops the lock
  m_fd = -1;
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

bool BKReadWholeFile(const std::string& path, std::string& bytes, BKFileError& error,
                     bool* openFailed) {
  if (openFailed) *openFailed = false;
  bytes.clear();
  BKLockedFile file;
  if (!file.Open(path, O_RDONLY, error)) {
    if (openFailed) *openFailed = true;
    return false;
  }
  char buf[8192];
  for (;;) {
    ssize_t n = read(file.Fd(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, BKFileCause::generic, path);
      return false;
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
  return true;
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

bool BKReplaceFileAtomic(const std::string& path, std::string_view bytes, BKFileError& error,
                         bool* openFailed) {
  if (openFailed) *openFailed = true;
  // Open the target itself first, so that a read-only or locked file is refused
  // exactly as before and stays as it was. Remember whether we created it: an
  // empty file of our own making must not survive a failed write.
  BKLockedFile target;
  bool created = false;
  for (int attempt = 0;; ++attempt) {
    if (target.Open(path, O_WRONLY, error)) break;
    if (error.m_cause != BKFileCause::fileNotFound) return false;
    if (target.Open(path, O_WRONLY | O_CREAT | O_EXCL, error)) {
      created = true;
      break;
    }
    // Generic here is EEXIST: someone created the file in between; open it as
    // an existing file (a few times at most).
    if (error.m_cause != BKFileCause::generic || attempt == 2) return false;
  }
  struct stat st;
  if (fstat(target.Fd(), &st) != 0) {
    SetError(error, BKCauseFromErrno(errno), path);
    if (created) unlink(path.c_str());
    return false;
  }
  // A file without any write permission is read-only even for root, as a
  // read-only file is on Windows.
  if (!created && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    SetError(error, BKFileCause::accessDenied, path);
    return false;
  }
  if (openFailed) *openFailed = false;

  auto fail = [&](int err) {
    SetError(error, BKCauseFromErrno(err), path);
    if (created) unlink(path.c_str());
    return false;
  };

  // A file we have just created holds no earlier item to protect: write it in
  // place and spare the temporary file, the rename and the folder sync (an
  // import writes thousands of them).
  if (created) {
    if (!BKWriteAll(target.Fd(), bytes) || fsync(target.Fd()) != 0) return fail(errno);
    return true;
  }

  BKTempFile temp;
  if (!temp.Create(path)) {
    int err = errno;
    if (err != EACCES && err != EPERM) return fail(err);
    // The folder takes no new files but the file itself is writable: write in
    // place, as the first version always did.
    if (ftruncate(target.Fd(), 0) != 0 || !BKWriteAll(target.Fd(), bytes) ||
        fsync(target.Fd()) != 0) {
      return fail(errno);
    }
    return true;
  }
  if (!BKWriteAll(temp.Fd(), bytes) || fsync(temp.Fd()) != 0) return fail(errno);
  fchmod(temp.Fd(), st.st_mode & 07777);
  if (!temp.CloseFd()) return fail(errno);
  if (rename(temp.Path().c_str(), path.c_str()) != 0) return fail(errno);
  temp.Release();
  SyncDirectory(ParentDir(path));
  return true;
}

std::string BKJoinLinesCRLF(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}
