#pragma once
// Read-change-write of one small file under its lock, and the batch that makes
// many such writes durable at once.
//
// Every write goes through a locked temporary file in the target's folder that
// is renamed over the target, so a reader sees the old or the new content and
// never a mix. Durability is paid per batch, not per file: the temporaries of a
// batch are synced together before their renames, and each touched folder is
// synced once when the batch finishes. After a crash every file holds its old
// or its new content.

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "store/file_error.h"

class BKCloseQueue;

// What a file was when it was read. A writer that ignores the lock and
// rewrites the file in place changes its size or its times; one that renames a
// new version over it changes the inode.
struct BKFileVersion {
  dev_t m_dev = 0;
  ino_t m_ino = 0;
  off_t m_size = -1;
  struct timespec m_mtime {};
  struct timespec m_ctime {};

  static BKFileVersion Of(const struct stat& st);
  bool SameFile(const BKFileVersion& other) const {
    return m_dev == other.m_dev && m_ino == other.m_ino;
  }
  bool operator==(const BKFileVersion& other) const;
};

enum class BKEditAnswer {
  write,  // bytes hold the new content
  keep,   // leave the file exactly as it is
};

// Told whether the file exists and, when it does, its current bytes; may
// replace bytes with the new content.
using BKFileEdit = std::function<BKEditAnswer(bool exists, std::string& bytes)>;

enum class BKUpdateStatus {
  written,      // the new content is in place (durable at the batch's commit)
  kept,         // the edit left the file alone
  missing,      // no file and creating was not allowed: nothing was made
  openFailed,   // refused at the open (read-only, locked too long, bad path): error set
  writeFailed,  // refused while writing: error set, the file is as it was
};

struct BKUpdateOptions {
  bool m_bCreate = false;  // a missing file may be created
};

class BKWriteBatch;

// Opens the file under its lock (waiting briefly for another writer), reads it,
// calls edit, and writes the result. Without a batch the write is durable when
// this returns.
//
// The bytes edit sees come from a file that did not change while it was read
// and had been left alone for a moment before: a program that writes it in
// pieces without taking the lock is waited for (a little while; then the
// write is refused as a sharing violation), never read half-written. Just
// before the new content takes the file's place the file is checked again;
// if such a program changed it meanwhile, edit is asked again with its bytes.
//
// A symbolic link is written through: its target is replaced, the link stays.
// A file with several hard links is replaced like any other, so its other
// names keep the old content (a `cp -al` backup stays a backup) and no moment
// shows a mix. The owner, group, mode and first creation time are kept. Refused at the open
// (openFailed): a lock held elsewhere for longer than a moment, a file without
// any write permission (even for root), a folder that takes no new files, a
// FIFO, socket or device, a file over kBKItemMaxBytes. A new file appears with
// its whole content or not at all; one that another process created meanwhile
// is never replaced (without a batch the edit is asked again with its content;
// in a batch the write fails with accessDenied).
//
// With a batch the new content takes its place at the batch's next commit,
// and a new file does not exist until then. The target is locked only while it
// is read and changed, not while the batch waits, so another writer is never
// kept waiting for a survey's batch; the commit applies edit again to whatever
// such a writer put there. Hence edit must not refer to anything that ends
// before the batch's commit, and what it changes besides bytes must bear being
// changed from the commit's thread once this has returned.
BKUpdateStatus BKUpdateFile(const std::string& path, const BKFileEdit& edit,
                            const BKUpdateOptions& options, BKFileError& error,
                            BKWriteBatch* batch = nullptr);

// Pending writes: locked, written temporaries waiting for one sync and their
// renames. Not shared between threads.
class BKWriteBatch {
 public:
  // Commits by itself once this many writes are pending (each holds one
  // descriptor), on a thread of its own while the next writes are prepared:
  // each commit is a sync of the whole file system, which waits for other
  // programs' writes too, so it comes seldom and nobody waits for it. A write
  // of a file whose commit is under way waits for that commit first.
  explicit BKWriteBatch(size_t maxPending = 256);
  ~BKWriteBatch();  // finishes
  BKWriteBatch(const BKWriteBatch&) = delete;
  BKWriteBatch& operator=(const BKWriteBatch&) = delete;

  // Waits for a commit under way, then syncs the pending temporaries once,
  // renames each over its target and drops their locks. False when a rename
  // failed (the failed target keeps its old content; failures are told
  // through FailedPaths).
  bool Commit();
  // Commit, then one sync of every folder a rename touched. False when any
  // write of the batch failed.
  bool Finish();
  // Complete once Commit or Finish has returned.
  std::vector<std::string> FailedPaths() const;
  // The same failures with their causes, in the order they happened.
  const std::vector<BKFileError>& Failures() const { return m_failures; }
  // Whether a write of path waits for the next commit or one under way (a
  // pending new file is not on disk yet).
  bool IsPending(const std::string& path) const;

  struct Pending;  // defined by the write path

 private:
  friend BKUpdateStatus BKUpdateFile(const std::string&, const BKFileEdit&, const BKUpdateOptions&,
                                     BKFileError&, BKWriteBatch*);
  // What identifies a write waiting for a commit.
  struct Key {
    std::string m_strTarget;
    bool m_bNew = false;
    BKFileVersion m_version;
    // Whether a write of target (st: the file found there, if known) is this one.
    bool Matches(const std::string& target, const struct stat* st) const;
  };

  void Add(std::unique_ptr<Pending> pending);
  // Whether a write of target (st: the file found there, if known) waits for
  // the next commit, or for the one under way.
  bool PendingFor(const std::string& target, const struct stat* st) const;
  bool InFlightFor(const std::string& target, const struct stat* st) const;
  // Commits first (or waits for the commit under way) when the file is
  // pending already, so that the next edit sees that content; true when it did.
  bool CommitIfPending(const std::string& target, const struct stat* st);
  void WaitForCommit();
  // Syncs and places the writes; m_failures and m_touchedDirs are only
  // touched here and, once the commit thread is joined, by the caller.
  void CommitNow(std::vector<std::unique_ptr<Pending>>& pending);

  size_t m_nMaxPending;
  std::vector<std::unique_ptr<Pending>> m_pending;
  // Closes the files the renames replaced.
  std::unique_ptr<BKCloseQueue> m_pCloser;
  std::thread m_commit;  // the commit of the previous writes, while it runs
  std::vector<std::unique_ptr<Pending>> m_committing;  // its writes, its own until joined
  std::vector<Key> m_inFlight;                         // what it places, for PendingFor
  std::set<std::string> m_touchedDirs;
  std::vector<BKFileError> m_failures;
};

// Where a write of path puts its content: a symbolic link's final target
// (the link stays), else path itself.
std::string BKWriteTargetOf(const std::string& path);

// Temporary files of the write path: ".vd~" followed by six characters. Never an item.
bool BKIsTempFileName(const std::string& name);

// Removes temporaries in the folder that no live writer holds (left by a
// killed run). Called by the write path once per folder and process.
void BKRemoveStaleTempFiles(const std::string& dirFullPath);
// The same, the first time this process writes in the folder.
void BKRemoveStaleTempFilesOnce(const std::string& dirFullPath);

// Crash tests end the process at its Nth write step (VELDRIN_WRITE_FAULT=N);
// every writer calls this between the steps a crash could fall between.
void BKWriteFaultStep();
