#pragma once
// Whole-file text I/O with the program's sharing rule: an exclusive advisory
// lock (flock) is held while a file is open, so a terminal survey and the
// window never interleave on one file.

#include <string>
#include <string_view>
#include <vector>

#include "store/file_error.h"

// An open file descriptor holding an exclusive lock; closed on destruction.
class BKLockedFile {
 public:
  BKLockedFile() = default;
  ~BKLockedFile();
  BKLockedFile(BKLockedFile&& other) noexcept;
  BKLockedFile& operator=(BKLockedFile&& other) noexcept;
  BKLockedFile(const BKLockedFile&) = delete;
  BKLockedFile& operator=(const BKLockedFile&) = delete;

  // flags as for open(2). A lock held by another process gives sharingViolation.
  bool Open(const std::string& path, int flags, BKFileError& error);
  int Fd() const { return m_fd; }
  bool IsOpen() const { return m_fd >= 0; }
  void Close();

 private:
  int m_fd = -1;
};

// Opens the file read-only under the lock and reads all of it.
// open failure: false, error set, *openFailed = true; read failure: false, error
// set (cause generic), *openFailed = false.
bool BKReadWholeFile(const std::string& path, std::string& bytes, BKFileError& error,
                     bool* openFailed = nullptr);

// Splits into lines at LF, dropping a CR before the LF; a last line without a
// line end counts; an empty text gives no lines.
std::vector<std::string> BKSplitLines(std::string_view text);

// Replaces the file's content with bytes, atomically: the target is opened
// first (refused when read-only or locked, with the open-failure cause), then a
// temporary file in the same folder is written, synced and renamed over it.
// *openFailed tells an open failure (true) from a write failure (false).
bool BKReplaceFileAtomic(const std::string& path, std::string_view bytes, BKFileError& error,
                         bool* openFailed = nullptr);

// Writes all bytes to fd, going on after an interrupted or partial write.
// False on any other failure.
bool BKWriteAll(int fd, std::string_view bytes);

// Joins lines with CR LF after each.
std::string BKJoinLinesCRLF(const std::vector<std::string>& lines);
