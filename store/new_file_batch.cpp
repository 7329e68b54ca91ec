#include "store/new_file_batch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <thread>

#include "store/file_update.h"
#include "store/text_file.h"
#include "store/write_temp.h"

struct BKNewFileBatch::Pending {
  std::string m_strPath;
  BKWriteTemp m_temp;
  dev_t m_dev = 0;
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
  auto pending = std::make_unique<Pending>();
  pending->m_strPath = path;
  const std::string dir = BKParentDir(path);
  BKRemoveStaleTempFilesOnce(dir);
  int err = 0;
  struct stat st;
  if (!pending->m_temp.Create(dir)) {
    err = errno;
    // Nothing was written: the folder itself refused, as a read-only file would.
    if (openFailed)
      *openFailed =
          err == EACCES || err == EPERM || err == EROFS || err == ENOENT || err == ENOTDIR;
  } else if (!BKWriteAll(pending->m_temp.Fd(), bytes) || fstat(pending->m_temp.Fd(), &st) != 0) {
    err = errno ? errno : EIO;
  }
  if (err != 0) {
    SetError(error, err, path);
    return false;
  }
  pending->m_dev = st.st_dev;
  BKWriteFaultStep();
  m_pending.push_back(std::move(pending));
  if (m_pending.size() >= m_nMaxPending) {
    // The sync waits for the disk: the next files are written meanwhile.
    WaitForCommit();
    m_commit = std::thread([this, batch = std::move(m_pending)]() mutable { CommitNow(batch); });
    m_pending.clear();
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
    if (syncError.count(p->m_dev)) continue;
    BKWriteFaultStep();
    syncError[p->m_dev] = syncfs(p->m_temp.Fd()) == 0 ? 0 : errno;
  }

  for (const auto& p : pending) {
    int err = syncError[p->m_dev];
    if (err == 0) {
      BKWriteFaultStep();
      if (!p->m_temp.LinkAs(p->m_strPath)) err = errno;
    }
    if (err != 0) {
      BKFileError failure;
      SetError(failure, err, p->m_strPath);
      m_failures.push_back(failure);
      continue;
    }
    m_mapNamedOn.try_emplace(p->m_dev, BKParentDir(p->m_strPath));
  }
  pending.clear();  // closed: one that took no name goes with its descriptor
}

bool BKNewFileBatch::Finish() {
  Commit();
  for (const auto& [dev, dir] : m_mapNamedOn) {
    BKWriteFaultStep();
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    syncfs(fd);
    close(fd);
  }
  m_mapNamedOn.clear();
  return m_failures.empty();
}
