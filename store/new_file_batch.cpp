#include "store/new_file_batch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

#include "store/file_update.h"
#include "store/text_file.h"
#include "store/write_temp.h"

// A folder files are added to, open so that each file is made and named
// relative to it rather than looked up from the root.
struct BKNewFileBatch::Folder {
  std::string m_strPath;
  int m_fd = -1;
  dev_t m_dev = 0;
  ~Folder() {
    if (m_fd >= 0) close(m_fd);
  }
};

struct BKNewFileBatch::Pending {
  std::string m_strPath;
  std::string m_strName;                   // within m_folder
  std::shared_ptr<const Folder> m_folder;  // kept open until the file has its name
  int m_fd = -1;                           // the unnamed file, where the file system has them
  BKWriteTemp m_temp;                      // else a named temporary
  ~Pending() {
    if (m_fd >= 0) close(m_fd);  // an unnamed file that got no name goes with it
  }
  int Fd() const { return m_fd >= 0 ? m_fd : m_temp.Fd(); }
  bool TakeName() const {
    if (m_fd < 0) return const_cast<BKWriteTemp&>(m_temp).LinkAs(m_strPath);
    const int dirFd = m_folder->m_fd;
    // The descriptor itself is linked cheapest: Linux allows it to the file's
    // opener since 6.10, and to a privileged process before. Otherwise the
    // link goes through /proc, which costs a path lookup per file.
    static std::atomic<bool> s_bThroughProc{false};
    if (!s_bThroughProc.load(std::memory_order_relaxed)) {
      if (linkat(m_fd, "", dirFd, m_strName.c_str(), AT_EMPTY_PATH) == 0) return true;
      if (errno != ENOENT && errno != EPERM) return false;  // the name exists, the disk failed
      s_bThroughProc.store(true, std::memory_order_relaxed);
    }
    const std::string proc = "/proc/self/fd/" + std::to_string(m_fd);
    return linkat(AT_FDCWD, proc.c_str(), dirFd, m_strName.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
};

namespace {

// Files per commit: enough that an import of tens of thousands of links syncs
// a dozen times, few enough that the sync of one batch runs while the next is
// written. Two batches are open at once; the soft limit on descriptors is
// raised for them where needed (it is low only for programs that still use
// select(), which this one does not).
constexpr size_t kBatchFiles = 4096;
constexpr rlim_t kWantedDescriptors = 2 * kBatchFiles + 256;

size_t ChooseMaxPending() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 64;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kWantedDescriptors) {
    struct rlimit raised = limit;
    raised.rlim_cur = std::min<rlim_t>(kWantedDescriptors, limit.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  // Room for the descriptors the rest of the program holds.
  const rlim_t cur = limit.rlim_cur == RLIM_INFINITY ? kWantedDescriptors : limit.rlim_cur;
  return cur > 512 ? std::min(kBatchFiles, static_cast<size_t>(cur - 256) / 2) : 64;
}

void SetError(BKFileError& error, int err, const std::string& path) {
  error.m_cause = err == EEXIST ? BKFileCause::accessDenied : BKCauseFromErrno(err);
  if (error.m_cause == BKFileCause::none) error.m_cause = BKFileCause::generic;
  error.m_strFileName = path;
}

}  // namespace

BKNewFileBatch::BKNewFileBatch(size_t maxPending)
    : m_nMaxPending(maxPending ? maxPending : ChooseMaxPending()) {}

BKNewFileBatch::~BKNewFileBatch() { Finish(); }

void BKNewFileBatch::WaitForCommit() {
  if (m_commit.joinable()) m_commit.join();
}

bool BKNewFileBatch::Add(const std::string& path, std::string_view bytes, BKFileError& error,
                         bool* openFailed) {
  if (openFailed) *openFailed = false;
  const size_t slash = path.rfind('/');
  const std::string dir = BKParentDir(path);
  int err = 0;
  if (!m_folder || m_folder->m_strPath != dir) {
    m_folder.reset();
    BKRemoveStaleTempFilesOnce(dir);
    auto folder = std::make_shared<Folder>();
    folder->m_strPath = dir;
    folder->m_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (folder->m_fd < 0 || fstat(folder->m_fd, &st) != 0) {
      err = errno;
    } else {
      folder->m_dev = st.st_dev;
      m_folder = std::move(folder);
    }
  }
  auto pending = std::make_unique<Pending>();
  pending->m_strPath = path;
  pending->m_strName = slash == std::string::npos ? path : path.substr(slash + 1);
  pending->m_folder = m_folder;
  if (err == 0) {
    pending->m_fd = openat(m_folder->m_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (pending->m_fd < 0) {
      err = errno;
      // A file system without unnamed files: a named temporary.
      if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)
        err = pending->m_temp.Create(dir) ? 0 : errno;
    }
  }
  if (err != 0) {
    // Nothing was written: the folder itself refused, as a read-only file would.
    if (openFailed)
      *openFailed =
          err == EACCES || err == EPERM || err == EROFS || err == ENOENT || err == ENOTDIR;
  } else if (!BKWriteAll(pending->Fd(), bytes)) {
    err = errno ? errno : EIO;
  }
  if (err != 0) {
    SetError(error, err, path);
    return false;
  }
  BKWriteFaultStep();
  m_pending.push_back(std::move(pending));
  if (m_pending.size() >= m_nMaxPending) {
    // The sync waits for the disk: the next files are written meanwhile.
    WaitForCommit();
    m_committing = std::move(m_pending);
    m_pending.clear();
    try {
      m_commit = std::thread([this] { CommitNow(m_committing); });
    } catch (const std::system_error&) {
      CommitNow(m_committing);  // no thread to be had: the files are named here
    }
  }
  return true;
}

bool BKNewFileBatch::Commit() {
  WaitForCommit();
  const size_t failedBefore = m_failures.size();
  std::vector<std::unique_ptr<Pending>> pending = std::move(m_pending);
  m_pending.clear();
  CommitNow(pending);
  return m_failures.size() == failedBefore;
}

void BKNewFileBatch::CommitNow(std::vector<std::unique_ptr<Pending>>& pending) {
  if (pending.empty()) return;

  // The content of every file is durable before any of them has a name.
  std::map<dev_t, int> syncError;
  for (const auto& p : pending) {
    const dev_t dev = p->m_folder->m_dev;
    if (syncError.count(dev)) continue;
    BKWriteFaultStep();
    syncError[dev] = syncfs(p->Fd()) == 0 ? 0 : errno;
  }
  // The names of earlier commits went to disk with that sync.
  bool synced = true;
  for (const auto& [dev, err] : syncError) synced = synced && err == 0;
  if (synced) m_nSettled.store(m_nNamed, std::memory_order_release);

  for (const auto& p : pending) {
    int err = syncError[p->m_folder->m_dev];
    if (err == 0) {
      BKWriteFaultStep();
      if (!p->TakeName()) err = errno;
    }
    if (err != 0) {
      BKFileError failure;
      SetError(failure, err, p->m_strPath);
      m_failures.push_back(failure);
      m_bFailed = true;
      continue;
    }
    m_mapNamedOn.try_emplace(p->m_folder->m_dev, p->m_folder->m_strPath);
    if (!m_bFailed) ++m_nNamed;
  }
  pending.clear();  // closed: one that took no name goes with its descriptor
}

bool BKNewFileBatch::Finish() {
  Commit();
  bool synced = true;
  for (const auto& [dev, dir] : m_mapNamedOn) {
    BKWriteFaultStep();
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      synced = false;
      continue;
    }
    synced = syncfs(fd) == 0 && synced;
    close(fd);
  }
  m_mapNamedOn.clear();
  if (synced) m_nSettled.store(m_nNamed, std::memory_order_release);
  return m_failures.empty();
}
