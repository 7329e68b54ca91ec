#include "store/file_update.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

#include "store/close_queue.h"
#include "store/creation_time.h"
#include "store/text_file.h"
#include "store/write_temp.h"

// One write waiting for its batch's commit.
struct BKWriteBatch::Pending {
  std::string m_strPath;    // as the caller named it, for failures
  std::string m_strTarget;  // where the content goes (a symbolic link's target)
  BKWriteTemp m_temp;       // locked and written
  bool m_bNew = false;
  BKFileVersion m_version;  // the target as read; not for a new file
  BKFileEdit m_edit;        // asked again when the target changed before the commit
};

namespace {

void Step() { BKWriteFaultStep(); }

// A file's bytes count as whole once it has been left alone this long: a
// program that writes it in pieces without the lock is still at it otherwise.
constexpr long long kSettleMs = 20;
// How long a read waits for such a file to settle before it gives up.
constexpr long long kSettleWaitMs = 2000;

long long NowMs(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Reads the whole open file and the version read, waiting while a program
// that ignores the lock is still writing it: the bytes come from a file that
// did not change while it was read and had not changed for kSettleMs before.
// 0, or an errno (EBUSY: it kept changing).
// opened is the file's status taken at the open, which the first round uses.
int ReadSettled(int fd, const struct stat& opened, std::string& bytes, BKFileVersion& version) {
  const long long deadline = NowMs(CLOCK_MONOTONIC) + kSettleWaitMs;
  bool first = true;
  for (;;) {
    struct stat before = opened;
    if (!first && fstat(fd, &before) != 0) return errno;
    first = false;
    const long long changed = before.st_ctim.tv_sec * 1000LL + before.st_ctim.tv_nsec / 1000000;
    // A time ahead of ours (another machine's clock) is not waited for.
    const long long age = NowMs(CLOCK_REALTIME) - changed;
    if (age >= kSettleMs || age < 0) {
      bytes.clear();
      struct stat after;
      if (lseek(fd, 0, SEEK_SET) != 0 || !BKReadAll(fd, bytes)) return errno ? errno : EIO;
      if (fstat(fd, &after) != 0) return errno;
      version = BKFileVersion::Of(after);
      if (version == BKFileVersion::Of(before) &&
          bytes.size() == static_cast<size_t>(after.st_size)) {
        return 0;
      }
    }
    if (NowMs(CLOCK_MONOTONIC) >= deadline) return EBUSY;
    const long long wait = age >= 0 && age < kSettleMs ? kSettleMs - age : 5;
    struct timespec pause = {0, static_cast<long>(wait) * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

// The version of what path names now; a default one when nothing is there.
BKFileVersion CurrentVersion(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? BKFileVersion::Of(st) : BKFileVersion{};
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string BKWriteTargetOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;  // a dangling link: the open tells what is wrong
  std::string target = resolved;
  free(resolved);
  return target;
}

namespace {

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
// Each change is a journal transaction of its own, so only what differs from
// the fresh temporary is changed (most often nothing).
void KeepOwnerAndMode(int fd, const struct stat& st) {
  struct stat fresh;
  const bool known = fstat(fd, &fresh) == 0;
  if (!known || fresh.st_uid != st.st_uid || fresh.st_gid != st.st_gid) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
      // the file keeps the group of the folder
    }
  }
  if (!known || (fresh.st_mode & 07777) != (st.st_mode & 07777)) fchmod(fd, st.st_mode & 07777);
}

// Creates the locked temporary in dir and writes bytes into it.
int WriteTemp(BKWriteTemp& temp, const std::string& dir, const std::string& bytes) {
  BKRemoveStaleTempFilesOnce(dir);
  if (!temp.Create(dir)) return errno;
  if (!BKWriteAll(temp.Fd(), bytes)) return errno ? errno : EIO;
  return 0;
}

// The same for a file that replaces `old` (open): its owner, mode and first
// creation time come along.
int WriteReplacement(BKWriteTemp& temp, const std::string& dir, const std::string& bytes, int old,
                     const struct stat& st) {
  if (int err = WriteTemp(temp, dir, bytes)) return err;
  KeepOwnerAndMode(temp.Fd(), st);
  BKCarryCreationTime(old, temp.Fd(), st.st_mtime);
  return 0;
}

// Puts a batch's rewrite in place at its commit. The target was not locked
// while the batch waited: if another program changed it meanwhile, the edit is
// applied again to what it wrote, so that neither change undoes the other.
// 0 done, -1 left alone (removed meanwhile, or the edit declines now), else an errno.
int PlaceRewrite(BKWriteBatch::Pending& p, BKCloseQueue& closer) {
  const std::string dir = BKParentDir(p.m_strTarget);
  for (int round = 0; round < 4; ++round) {
    BKLockedFile file;
    BKFileError error;
    BKLockRule rule;
    rule.m_nWaitMs = kBKLockWaitMs;
    rule.m_bRegularOnly = true;
    rule.m_nMaxBytes = kBKItemMaxBytes;
    if (!file.Open(p.m_strTarget, O_RDONLY, error, rule)) {
      return error.m_cause == BKFileCause::fileNotFound ? -1 : EAGAIN;
    }
    if (BKFileVersion::Of(file.Stat()) == p.m_version) {
      Step();
      if (!p.m_temp.Name()) return errno;
      Step();
      if (!p.m_temp.RenameOver(p.m_strTarget)) return errno;
      // The last close of the replaced file frees it, which waits for the
      // journal: the queue's threads do that, unlocked, while this one goes on.
      flock(file.Fd(), LOCK_UN);
      closer.Close(file.Release());
      closer.Close(p.m_temp.Release());
      return 0;
    }
    std::string bytes;
    BKFileVersion version;
    if (int err = ReadSettled(file.Fd(), file.Stat(), bytes, version)) return err;
    if (p.m_edit(true, bytes) == BKEditAnswer::keep) return -1;
    BKWriteTemp temp;
    if (int err = WriteReplacement(temp, dir, bytes, file.Fd(), file.Stat())) return err;
    // The batch's sync is behind us: this one is made durable on its own.
    if (fsync(temp.Fd()) != 0) return errno;
    if (CurrentVersion(p.m_strTarget) != version) continue;
    Step();
    if (!temp.Name()) return errno;
    return temp.RenameOver(p.m_strTarget) ? 0 : errno;
  }
  return EBUSY;
}

}  // namespace

BKFileVersion BKFileVersion::Of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool BKFileVersion::operator==(const BKFileVersion& other) const {
  return SameFile(other) && m_size == other.m_size && m_mtime.tv_sec == other.m_mtime.tv_sec &&
         m_mtime.tv_nsec == other.m_mtime.tv_nsec && m_ctime.tv_sec == other.m_ctime.tv_sec &&
         m_ctime.tv_nsec == other.m_ctime.tv_nsec;
}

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
    error.m_cause = err == EEXIST  ? BKFileCause::accessDenied
                    : err == EBUSY ? BKFileCause::sharingViolation
                                   : BKCauseFromErrno(err);
    if (error.m_cause == BKFileCause::none) error.m_cause = BKFileCause::generic;
    error.m_strFileName = path;
    return status;
  };
  // A new round only when another process created the file between our look
  // and our write: the edit is then asked again with that file's content.
  int lastErr = EEXIST;
  for (int round = 0; round < 4; ++round) {
    auto pending = std::make_unique<BKWriteBatch::Pending>();
    pending->m_strPath = path;
    pending->m_strTarget = BKWriteTargetOf(path);
    const std::string& target = pending->m_strTarget;
    const std::string dir = BKParentDir(target);
    // A write of this file waiting in the batch goes first: the edit must see
    // its content. Known by name at once, else (another name of the file) by
    // what the open found.
    if (batch) batch->CommitIfPending(target, nullptr);

    BKLockedFile file;
    BKLockRule rule;
    rule.m_nWaitMs = kBKLockWaitMs;
    rule.m_bRegularOnly = true;
    rule.m_nMaxBytes = kBKItemMaxBytes;
    std::string bytes;
    bool opened = file.Open(target, O_RDONLY, error, rule);
    if (opened && batch && batch->CommitIfPending(target, &file.Stat())) {
      file.Close();  // the commit locks the file itself
      opened = file.Open(target, O_RDONLY, error, rule);
    }
    if (!opened) {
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
        if (errno == EEXIST) {
          lastErr = EEXIST;
          continue;
        }
        return fail(BKUpdateStatus::writeFailed, errno);
      }
      Step();
      SyncDirectory(dir);
      return BKUpdateStatus::written;
    }

    BKFileVersion version;
    if (int err = ReadSettled(file.Fd(), file.Stat(), bytes, version)) {
      return fail(err == EBUSY ? BKUpdateStatus::openFailed : BKUpdateStatus::writeFailed, err);
    }
    const struct stat& st = file.Stat();
    if (edit(true, bytes) == BKEditAnswer::keep) return BKUpdateStatus::kept;
    if (int err = WriteRefusal(target, st)) return fail(BKUpdateStatus::openFailed, err);

    // A file with other names is replaced like any other: the other names
    // (a `cp -al` backup, say) keep the old content, and every moment shows
    // the old or the new bytes.
    if (int err = WriteReplacement(pending->m_temp, dir, bytes, file.Fd(), st)) {
      return fail(TempFailure(err), err);
    }
    Step();
    if (batch) {
      // Not locked while the batch waits for its commit, which checks the
      // file again (PlaceRewrite).
      pending->m_version = version;
      pending->m_edit = edit;
      file.Close();
      batch->Add(std::move(pending));
      return BKUpdateStatus::written;
    }
    if (fsync(pending->m_temp.Fd()) != 0) return fail(BKUpdateStatus::writeFailed, errno);
    Step();
    // A program that ignores the lock wrote meanwhile: start again from its content.
    if (CurrentVersion(target) != version) {
      lastErr = EBUSY;
      continue;
    }
    if (!pending->m_temp.Name()) return fail(BKUpdateStatus::writeFailed, errno);
    Step();
    if (!pending->m_temp.RenameOver(target)) return fail(BKUpdateStatus::writeFailed, errno);
    Step();
    SyncDirectory(dir);
    return BKUpdateStatus::written;
  }
  return fail(lastErr == EBUSY ? BKUpdateStatus::openFailed : BKUpdateStatus::writeFailed, lastErr);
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

BKWriteBatch::BKWriteBatch(size_t maxPending)
    : m_nMaxPending(maxPending), m_pCloser(std::make_unique<BKCloseQueue>()) {}

BKWriteBatch::~BKWriteBatch() { Finish(); }

namespace {

// Whether a write of target (st: the file found there, if known) is the one
// waiting to write keyTarget (a rewrite of the file `version`, unless isNew).
bool SameWrite(const std::string& keyTarget, bool isNew, const BKFileVersion& version,
               const std::string& target, const struct stat* st) {
  return keyTarget == target || (st && !isNew && version.SameFile(BKFileVersion::Of(*st)));
}

}  // namespace

bool BKWriteBatch::Key::Matches(const std::string& target, const struct stat* st) const {
  return SameWrite(m_strTarget, m_bNew, m_version, target, st);
}

void BKWriteBatch::Add(std::unique_ptr<Pending> pending) {
  m_pending.push_back(std::move(pending));
  if (m_pending.size() < m_nMaxPending) return;
  // The sync waits for the disk, the renames for the journal: the next writes
  // are prepared meanwhile.
  WaitForCommit();
  for (const auto& p : m_pending) m_inFlight.push_back({p->m_strTarget, p->m_bNew, p->m_version});
  m_committing = std::move(m_pending);
  m_pending.clear();
  try {
    m_commit = std::thread([this] { CommitNow(m_committing); });
  } catch (const std::system_error&) {
    m_inFlight.clear();
    CommitNow(m_committing);  // no thread to be had: this one commits
  }
}

void BKWriteBatch::WaitForCommit() {
  if (m_commit.joinable()) m_commit.join();
  m_inFlight.clear();
}

bool BKWriteBatch::IsPending(const std::string& path) const {
  const std::string target = BKWriteTargetOf(path);
  struct stat st;
  const struct stat* found = stat(target.c_str(), &st) == 0 ? &st : nullptr;
  return PendingFor(target, found) || InFlightFor(target, found);
}

bool BKWriteBatch::PendingFor(const std::string& target, const struct stat* st) const {
  for (const auto& p : m_pending) {
    if (SameWrite(p->m_strTarget, p->m_bNew, p->m_version, target, st)) return true;
  }
  return false;
}

bool BKWriteBatch::InFlightFor(const std::string& target, const struct stat* st) const {
  for (const Key& key : m_inFlight) {
    if (key.Matches(target, st)) return true;
  }
  return false;
}

bool BKWriteBatch::CommitIfPending(const std::string& target, const struct stat* st) {
  if (PendingFor(target, st)) {
    Commit();
    return true;
  }
  if (!InFlightFor(target, st)) return false;
  WaitForCommit();
  return true;
}

bool BKWriteBatch::Commit() {
  const size_t failedBefore = m_failures.size();
  WaitForCommit();
  std::vector<std::unique_ptr<Pending>> pending = std::move(m_pending);
  m_pending.clear();
  CommitNow(pending);
  return m_failures.size() == failedBefore;
}

void BKWriteBatch::CommitNow(std::vector<std::unique_ptr<Pending>>& pending) {
  if (pending.empty()) return;

  // One sync per file system makes the content of every temporary durable
  // before any of them takes its target's place. Syncing each temporary by
  // itself costs a cache flush of the device each, slower than the one sync
  // even where other programs are writing.
  std::map<dev_t, int> syncError;
  std::vector<dev_t> devices;
  for (const auto& p : pending) {
    // A rewrite's temporary is in its target's folder, on its file system.
    dev_t dev = p->m_version.m_dev;
    struct stat st;
    if (p->m_bNew) dev = fstat(p->m_temp.Fd(), &st) == 0 ? st.st_dev : 0;
    devices.push_back(dev);
    if (syncError.count(dev) == 0) {
      Step();
      syncError[dev] = syncfs(p->m_temp.Fd()) == 0 ? 0 : errno;
    }
  }

  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& p = *pending[i];
    int err = syncError[devices[i]];
    if (err == 0) {
      Step();
      if (p.m_bNew) {
        if (!p.m_temp.LinkAs(p.m_strTarget)) err = errno;
      } else {
        err = PlaceRewrite(p, *m_pCloser);
        if (err < 0) continue;  // removed meanwhile, or the edit declines now
      }
      Step();
    }
    if (err != 0) {
      BKFileError failure;
      failure.m_cause = err == EEXIST ? BKFileCause::accessDenied : BKCauseFromErrno(err);
      failure.m_strFileName = p.m_strPath;
      m_failures.push_back(failure);
      continue;
    }
    m_touchedDirs.insert(BKParentDir(p.m_strTarget));
  }
  pending.clear();  // locks dropped, unplaced temporaries removed
}

bool BKWriteBatch::Finish() {
  Commit();
  m_pCloser->Drain();
  for (const std::string& dir : m_touchedDirs) SyncDirectory(dir);
  m_touchedDirs.clear();
  return m_failures.empty();
}

std::vector<std::string> BKWriteBatch::FailedPaths() const {
  std::vector<std::string> paths;
  for (const BKFileError& failure : m_failures) paths.push_back(failure.m_strFileName);
  return paths;
}
