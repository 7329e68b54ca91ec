#pragma once
// Many new files that become durable together, for writers that make files
// by the thousand (an import). Each file is written into an unnamed temporary
// in its folder; a commit makes all of them durable with one sync, and only
// then gives each its name, so after a crash a file is there whole or not at
// all. No name that exists at the commit is ever replaced.

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store/file_error.h"

class BKNewFileBatch {
 public:
  // maxPending: commit by itself at this many waiting files, on a thread of
  // its own while the next files are written; 0 chooses a number the process
  // may keep open twice over (each waiting file holds a descriptor).
  explicit BKNewFileBatch(size_t maxPending = 0);
  ~BKNewFileBatch();  // finishes
  BKNewFileBatch(const BKNewFileBatch&) = delete;
  BKNewFileBatch& operator=(const BKNewFileBatch&) = delete;

  // Writes bytes for the new file at path (its folder must exist); the file
  // appears at the next commit. False with error set when the content could
  // not be written: *openFailed tells a folder that takes no new files
  // (read-only, no folder at all) from a failing write.
  bool Add(const std::string& path, std::string_view bytes, BKFileError& error,
           bool* openFailed = nullptr);
  // Waits for a commit in progress; then one sync per file system, and every
  // waiting file takes its name. False when a name could not be taken
  // (Failures tells which; a name that exists by now is refused with accessDenied).
  bool Commit();
  // Commit, then one sync that makes the new names durable. False when any
  // file of the batch failed at a commit.
  bool Finish();
  // Complete once Commit or Finish has returned.
  const std::vector<BKFileError>& Failures() const { return m_failures; }
  // How many of the files added first are known to have their names for good:
  // named, and a sync has passed since (a later commit's, or Finish's). Stops
  // short of the first file that failed. Safe to ask while a commit runs.
  size_t Settled() const { return m_nSettled.load(std::memory_order_acquire); }

  struct Pending;
  struct Folder;

 private:
  void WaitForCommit();
  // Syncs and names the files; m_failures and m_mapNamedOn are only touched here
  // and, once the commit thread is joined, by the caller.
  void CommitNow(std::vector<std::unique_ptr<Pending>>& pending);

  size_t m_nMaxPending;
  std::vector<std::unique_ptr<Pending>> m_pending;
  std::map<dev_t, std::string> m_mapNamedOn;  // file system → a folder with names not yet synced
  std::vector<BKFileError> m_failures;
  std::thread m_commit;  // the commit of the previous batch, while it runs
  std::vector<std::unique_ptr<Pending>> m_committing;  // its files, its own until joined
  std::shared_ptr<const Folder> m_folder;              // the folder of the last file added
  size_t m_nNamed = 0;     // files named, in order of Add, before any failure
  bool m_bFailed = false;  // a file failed at a commit: m_nNamed stops
  std::atomic<size_t> m_nSettled{0};
};
