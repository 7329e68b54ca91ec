#include "store/file_update.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "store/creation_time.h"
#include "store/text_file.h"
#include "store/write_temp.h"

// One write waiting for its batch's commit.
struct BKWriteBatch::Pending {
  std::string m_strPath;    // as the caller named it, for failures
  std::string m_strTarget;  // where the content goes (a symbolic link's target)
  BKLockedFile m_target;    // locked until the commit; not open for a new file
  BKWriteTemp m_temp;       // locked and written; not open for a rewrite in place
  bool m_bNew = false;
};

namespace {

void Step() { BKWriteFaultStep(); }

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Where the content of path goes: a symbolic link's final target, else path.
std::string TargetOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;  // a dangling link: the open tells what is wrong
  std::string target = resolved;
  free(resolved);
  return target;
}

// A file without any write permission is read-only even for root, as a
// read-only file is on Windows. Others are asked of the system: the rename
// needs only the folder's permission and would replace a file we may not write.
int WriteRefusal(const std::string& target, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

// The cause told for a write that could not start or failed: a folder that
// takes no new files refuses like a read-only file, before anything is written.
BKUpdateStatus TempFailure(int err) {
  return err == EACCES || err == EPERM || err == EROFS ? BKUpdateStatus::openFailed
                                                       : BKUpdateStatus::writeFailed;
}

// The replacement keeps the owner, group and mode. Without the right to give
// a file away (not root) the group is kept where we may and the file becomes ours.
void KeepOwnerAndMode(int fd, const struct stat& st) {
  if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    // the file keeps the group of the folder
  }
  fchmod(fd, st.st_mode & 07777);
}

// Several names share the file: replacing it would split them, so the bytes
// go into the file itself under its lock. A failed write puts the old ones back.
int WriteInPlace(const std::string& target, const BKLockedFile& locked, const std::string& old,
                 const std::string& bytes, bool sync) {
  int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0 || !BKSameFile(st, locked.Stat())) {
    err = EAGAIN;
  } else if (!BKWriteAll(fd, bytes) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
             (sync && fdatasync(fd) != 0)) {
    err = errno;
    if (lseek(fd, 0, SEEK_SET) == 0 && BKWriteAll(fd, old)) {
      if (ftruncate(fd, static_cast<off_t>(old.size())) != 0) {
        // nothing more to try
      }
    }
  }
  close(fd);
  return err;
}

// Creates the locked temporary in dir and writes bytes into it.
int WriteTemp(BKWriteTemp& temp, const std::string& dir, const std::string& bytes) {
  BKRemoveStaleTempFilesOnce(dir);
  if (!temp.Create(dir)) return errno;
  if (!BKWriteAll(temp.Fd(), bytes)) return errno ? errno : EIO;
  return 0;
}

}  // namespace

void BKWriteFaultStep() {
  static const long s_nFault = [] {
    const char* value = getenv("VELDRIN_WRITE_FAULT");
    return value ? atol(value) : 0L;
  }();
  static std::atomic<long> s_nSteps{0};  // an import names its files on a thread of its own
  if (s_nFault > 0 && ++s_nSteps == s_nFault) raise(SIGKILL);
}

void BKRemoveStaleTempFilesOnce(const std::string& dir) {
  static std::mutex s_mutex;
  static std::set<std::string> s_swept;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_swept.insert(dir).second) return;
  }
  BKRemoveStaleTempFiles(dir);
}

BKUpdateStatus BKUpdateFile(const std::string& path, const BKFileEdit& edit,
                            const BKUpdateOptions& options, BKFileError& error,
                            BKWriteBatch* batch) {
  error = BKFileError{};
  auto fail = [&](BKUpdateStatus status, int err) {
    error.m_cause = err == EEXIST ? BKFileCause::accessDenied : BKCauseFromErrno(err);
    if (error.m_cause == BKFileCause::none) error.m_cause = BKFileCause::generic;
    error.m_strFileName = path;
    return status;
  };
  // A new round only when another process created the file between our look
  // and our write: the edit is then asked again with that file's content.
  for (int round = 0; round < 3; ++round) {
    auto pending = std::make_unique<BKWriteBatch::Pending>();
    pending->m_strPath = path;
    pending->m_strTarget = TargetOf(path);
    const std::string& target = pending->m_strTarget;
    const std::string dir = BKParentDir(target);
    if (batch) batch->CommitIfPending(target);

    BKLockedFile& file = pending->m_target;
    BKLockRule rule;
    rule.m_nWaitMs = kBKLockWaitMs;
    rule.m_bRegularOnly = true;
    rule.m_nMaxBytes = kBKItemMaxBytes;
    std::string bytes;
    if (!file.Open(target, O_RDONLY, error, rule)) {
      error.m_strFileName = path;
      if (error.m_cause != BKFileCause::fileNotFound) return BKUpdateStatus::openFailed;
      if (!options.m_bCreate) return BKUpdateStatus::missing;
      error = BKFileError{};
      if (edit(false, bytes) == BKEditAnswer::keep) return BKUpdateStatus::kept;

      // A new file appears with all its content or not at all.
      if (int err = WriteTemp(pending->m_temp, dir, bytes)) return fail(TempFailure(err), err);
      Step();
      if (batch) {
        pending->m_bNew = true;
        batch->Add(std::move(pending));
        return BKUpdateStatus::written;
      }
      if (fsync(pending->m_temp.Fd()) != 0) return fail(BKUpdateStatus::writeFailed, errno);
      Step();
      if (!pending->m_temp.LinkAs(target)) {
        if (errno == EEXIST) continue;
        return fail(BKUpdateStatus::writeFailed, errno);
      }
      Step();
      SyncDirectory(dir);
      return BKUpdateStatus::written;
    }

    if (!BKReadAll(file.Fd(), bytes)) return fail(BKUpdateStatus::writeFailed, errno);
    const struct stat& st = file.Stat();
    const std::string old = st.st_nlink > 1 ? bytes : std::string();
    if (edit(true, bytes) == BKEditAnswer::keep) return BKUpdateStatus::kept;
    if (int err = WriteRefusal(target, st)) return fail(BKUpdateStatus::openFailed, err);

    if (st.st_nlink > 1) {
      if (int err = WriteInPlace(target, file, old, bytes, !batch)) {
        return fail(BKUpdateStatus::writeFailed, err);
      }
      if (batch) batch->Add(std::move(pending));  // keeps the lock until the sync
      return BKUpdateStatus::written;
    }

    if (int err = WriteTemp(pending->m_temp, dir, bytes)) return fail(TempFailure(err), err);
    KeepOwnerAndMode(pending->m_temp.Fd(), st);
    BKCarryCreationTime(file.Fd(), pending->m_temp.Fd(), st.st_mtime);
    Step();
    if (batch) {
      batch->Add(std::move(pending));
      return BKUpdateStatus::written;
    }
    if (fsync(pending->m_temp.Fd()) != 0) return fail(BKUpdateStatus::writeFailed, errno);
    Step();
    if (!pending->m_temp.Name()) return fail(BKUpdateStatus::writeFailed, errno);
    Step();
    if (!pending->m_temp.RenameOver(target)) return fail(BKUpdateStatus::writeFailed, errno);
    Step();
    SyncDirectory(dir);
    return BKUpdateStatus::written;
  }
  return fail(BKUpdateStatus::writeFailed, EEXIST);
}

bool BKReplaceFileAtomic(const std::string& path, std::string_view bytes, BKFileError& error,
                         bool* openFailed) {
  BKUpdateOptions options;
  options.m_bCreate = true;
  const BKUpdateStatus status = BKUpdateFile(
      path,
      [&](bool, std::string& content) {
        content.assign(bytes);
        return BKEditAnswer::write;
      },
      options, error);
  if (openFailed) *openFailed = status == BKUpdateStatus::openFailed;
  return status == BKUpdateStatus::written;
}

BKWriteBatch::BKWriteBatch(size_t maxPending) : m_nMaxPending(maxPending) {}

BKWriteBatch::~BKWriteBatch() { Finish(); }

void BKWriteBatch::Add(std::unique_ptr<Pending> pending) {
  m_pending.push_back(std::move(pending));
  if (m_pending.size() >= m_nMaxPending) Commit();
}

bool BKWriteBatch::IsPending(const std::string& path) const {
  const std::string target = TargetOf(path);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  for (const auto& p : m_pending) {
    if (p->m_strTarget == target) return true;
    if (exists && p->m_target.IsOpen() && BKSameFile(p->m_target.Stat(), st)) return true;
  }
  return false;
}

void BKWriteBatch::CommitIfPending(const std::string& target) {
  if (!m_pending.empty() && IsPending(target)) Commit();
}

bool BKWriteBatch::Commit() {
  if (m_pending.empty()) return true;
  std::vector<std::unique_ptr<Pending>> pending = std::move(m_pending);
  m_pending.clear();

  // One sync per file system makes the content of every temporary durable
  // before any of them takes its target's place.
  std::map<dev_t, int> syncError;
  std::vector<dev_t> devices;
  for (const auto& p : pending) {
    const int fd = p->m_temp.IsOpen() ? p->m_temp.Fd() : p->m_target.Fd();
    struct stat st;
    if (fstat(fd, &st) != 0) st.st_dev = 0;
    devices.push_back(st.st_dev);
    if (syncError.count(st.st_dev) == 0) {
      Step();
      syncError[st.st_dev] = syncfs(fd) == 0 ? 0 : errno;
    }
  }

  bool ok = true;
  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& p = *pending[i];
    int err = syncError[devices[i]];
    if (err == 0 && p.m_temp.IsOpen()) {
      Step();
      if (p.m_bNew) {
        if (!p.m_temp.LinkAs(p.m_strTarget)) err = errno;
      } else {
        // Someone who ignores the lock removed or replaced the file since we
        // read it: our write would undo their change.
        struct stat now;
        if (stat(p.m_strTarget.c_str(), &now) != 0 || !BKSameFile(now, p.m_target.Stat())) continue;
        if (!p.m_temp.Name()) {
          err = errno;
        } else {
          Step();
          if (!p.m_temp.RenameOver(p.m_strTarget)) err = errno;
        }
      }
      Step();
    }
    if (err != 0) {
      ok = false;
      BKFileError failure;
      failure.m_cause = err == EEXIST ? BKFileCause::accessDenied : BKCauseFromErrno(err);
      failure.m_strFileName = p.m_strPath;
      m_failures.push_back(failure);
      continue;
    }
    m_touchedDirs.insert(BKParentDir(p.m_strTarget));
  }
  return ok;  // the pending writes go now: locks dropped, unplaced temporaries removed
}

bool BKWriteBatch::Finish() {
  Commit();
  for (const std::string& dir : m_touchedDirs) SyncDirectory(dir);
  m_touchedDirs.clear();
  return m_failures.empty();
}

std::vector<std::string> BKWriteBatch::FailedPaths() const {
  std::vector<std::string> paths;
  for (const BKFileError& failure : m_failures) paths.push_back(failure.m_strFileName);
  return paths;
}
