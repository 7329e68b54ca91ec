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

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "store/file_error.h"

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
BKUpdateStatus BKUpdateFile(const std::string& path, const BKFileEdit& edit,
                            const BKUpdateOptions& options, BKFileError& error,
                            BKWriteBatch* batch = nullptr);

// Pending writes: locked, written temporaries waiting for one sync and their
// renames. Not shared between threads.
class BKWriteBatch {
 public:
  BKWriteBatch();
  ~BKWriteBatch();  // finishes
  BKWriteBatch(const BKWriteBatch&) = delete;
  BKWriteBatch& operator=(const BKWriteBatch&) = delete;

  // Syncs the pending temporaries once, renames each over its target and
  // drops their locks. False when a rename failed (the failed target keeps its
  // old content; failures are told through FailedPaths).
  bool Commit();
  // Commit, then one sync of every folder a rename touched.
  bool Finish();
  std::vector<std::string> FailedPaths() const;

  struct Pending;  // defined by the write path

 private:
  friend BKUpdateStatus BKUpdateFile(const std::string&, const BKFileEdit&,
                                     const BKUpdateOptions&, BKFileError&, BKWriteBatch*);
  std::vector<Pending*> m_pending;
  std::set<std::string> m_touchedDirs;
  std::vector<std::string> m_failed;
};

// Temporary files of the write path: ".vd~" followed by six characters. Never an item.
bool BKIsTempFileName(const std::string& name);

// Removes temporaries in the folder that no live writer holds (left by a
// killed run). Called by the write path once per folder and process.
void BKRemoveStaleTempFiles(const std::string& dirFullPath);
