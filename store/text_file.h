#pragma once
// Whole-file text I/O with the program's sharing rule: an exclusive advisory
// lock (flock) is held while a file is open, so a terminal survey and the
// window never interleave on one file.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "store/file_error.h"

// How long a reader or writer waits for another process that holds a file's
// lock: an item is locked only while it is read or rewritten, which is quick.
constexpr int kBKLockWaitMs = 2000;
// An item file is a few hundred bytes; anything larger is not one.
constexpr off_t kBKItemMaxBytes = 1 << 20;
// Whole-file reads never take more memory than this.
constexpr off_t kBKWholeFileMaxBytes = 64 << 20;

// What BKLockedFile::Open accepts besides the open flags.
struct BKLockRule {
  int m_nWaitMs = 0;  // wait this long for another holder of the lock
  bool m_bRegularOnly =
      false;               // refuse FIFOs, sockets and devices (accessDenied), never block on them
  off_t m_nMaxBytes = -1;  // refuse a larger file (accessDenied); -1: any size
};

// An open file descriptor holding an exclusive lock; closed on destruction.
class BKLockedFile {
 public:
  BKLockedFile() = default;
  ~BKLockedFile();
  BKLockedFile(BKLockedFile&& other) noexcept;
  BKLockedFile& operator=(BKLockedFile&& other) noexcept;
  BKLockedFile(const BKLockedFile&) = delete;
  BKLockedFile& operator=(const BKLockedFile&) = delete;

  // flags as for open(2). A lock held by another process gives sharingViolation
  // (after rule.m_nWaitMs). Once locked, the path is checked to still name the
  // locked file: a writer may have renamed a new version over it meanwhile, and
  // then the new one is opened.
  bool Open(const std::string& path, int flags, BKFileError& error, const BKLockRule& rule = {});
  int Fd() const { return m_fd; }
  // The locked file's status, taken after locking.
  const struct stat& Stat() const { return m_stat; }
  bool IsOpen() const { return m_fd >= 0; }
  void Close();
  // Hands the descriptor over, lock and all: the caller closes it.
  int Release();

 private:
  int m_fd = -1;
  struct stat m_stat {};
};

// Opens the file read-only under the lock (waiting briefly for a writer) and
// reads all of it. Only a regular file of at most maxBytes is read; anything
// else is refused at the open with accessDenied, and a FIFO never blocks.
// open failure: false, error set, *openFailed = true; read failure: false, error
// set (cause generic), *openFailed = false.
bool BKReadWholeFile(const std::string& path, std::string& bytes, BKFileError& error,
                     bool* openFailed = nullptr, off_t maxBytes = kBKWholeFileMaxBytes);

// Reads a file a listing found to be regular (or a link to one), as
// BKReadWholeFile does but without taking the lock where none is needed:
// writers put a whole new version in place by renaming it over the file, so
// an open gives the old or the new content, never a mix. Something else found
// at the path meanwhile is refused, never opened blocking.
bool BKReadListedFile(const std::string& path, std::string& bytes, BKFileError& error,
                      bool* openFailed, off_t maxBytes);
// The same for the entry name of the folder open as dirFd (AT_FDCWD: name is
// a path), so that a folder's items are not each looked up from the root;
// path names the file in errors.
bool BKReadListedFileAt(int dirFd, const std::string& name, const std::string& path,
                        std::string& bytes, BKFileError& error, bool* openFailed, off_t maxBytes);

// Reads from the current offset to the end. False on a read error.
bool BKReadAll(int fd, std::string& bytes);

// The folder part of a native path ("." for a bare name).
std::string BKParentDir(const std::string& path);

// True when the path names a folder (a link to one included).
bool BKIsDirectory(const std::string& path);

// True when both describe the same file (device and inode).
bool BKSameFile(const struct stat& a, const struct stat& b);

// Splits into lines at LF, dropping a CR before the LF; a last line without a
// line end counts; an empty text gives no lines.
std::vector<std::string> BKSplitLines(std::string_view text);

// Replaces the file's content with bytes, or creates it, atomically and
// durably (BKUpdateFile without a batch): a read-only or locked target is
// refused with the open-failure cause and stays as it was.
// *openFailed tells an open failure (true) from a write failure (false).
bool BKReplaceFileAtomic(const std::string& path, std::string_view bytes, BKFileError& error,
                         bool* openFailed = nullptr);

// Writes all bytes to fd, going on after an interrupted or partial write.
// False on any other failure.
bool BKWriteAll(int fd, std::string_view bytes);

// Joins lines with CR LF after each.
std::string BKJoinLinesCRLF(const std::vector<std::string>& lines);
