#pragma once
// File error causes and their Japanese descriptions, as the message boxes
// show them ("エラー：\n" + description).

#include <string>

enum class BKFileCause {
  none,
  generic,
  fileNotFound,
  badPath,
  tooManyOpenFiles,
  accessDenied,
  invalidFile,
  removeCurrentDir,
  directoryFull,
  badSeek,
  hardIO,
  sharingViolation,
  lockViolation,
  diskFull,
  endOfFile
};

// errno → cause (ENOENT fileNotFound, ENOTDIR/ENAMETOOLONG/EINVAL/ELOOP badPath, ...).
// EWOULDBLOCK from a refused lock is not an errno case: callers that meet a
// lock held elsewhere use sharingViolation directly.
BKFileCause BKCauseFromErrno(int err);

struct BKFileError {
  BKFileCause m_cause = BKFileCause::none;
  std::string m_strFileName;  // full path, put in place of %1

  // The description with the path in place of %1, at most 255 bytes (cut at a
  // character boundary).
  std::string Description() const;
};

// Shows "エラー：\n" + description (open failures) with the stop icon.
void BKShowOpenError(const BKFileError& error);
// Shows "エラー" + description (read/write/delete failures) with the stop icon.
void BKShowIoError(const BKFileError& error);
