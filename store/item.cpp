/*
 * Carries a bookmark between memory and disk, with BKItemFile turning bytes into a record and
 * back. Reading takes the title from the path and the other fields from the parsed lines; writing
 * hands finished bytes to BKUpdateFile, inside the caller's batch if one is given. Failures are
 * shown here, split into open and I/O errors.
 */
#include "store/item.h"

#include "store/ascii_case.h"
#include "store/file_error.h"
#include "store/file_update.h"
#include "store/item_file.h"
#include "store/text_file.h"

// "/b/News.URL" gives "News"; a path without a slash is taken as the name itself.
std::string BKItemTitleFromPath(const std::string& fullPath) {
  size_t slash = fullPath.rfind('/');
  std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  constexpr std::string_view ext = ".url";
  if (BKEndsWithNoCase(name, ext)) name.resize(name.size() - ext.size());
  return name;
}

bool BKReadItemFile(const std::string& fullPath, std::string& bytes, bool* openFailed) {
  BKFileError error;
  bool bOpenFailed = false;
  const bool ok = BKReadWholeFile(fullPath, bytes, error, &bOpenFailed, kBKItemMaxBytes);
  if (openFailed) *openFailed = bOpenFailed;
  if (ok) return true;
  if (bOpenFailed)
    BKShowOpenError(error);
  else
    BKShowIoError(error);
  return false;
}

bool BKWriteItemFile(const std::string& fullPath, const std::string& content, BKWriteBatch* batch) {
  BKUpdateOptions options;
  options.m_bCreate = true;
  BKFileError error;
  // A copy: a batch may ask again at its commit.
  const BKFileEdit edit = [content](bool exists, std::string& bytes) {
    // Equal bytes leave the file alone, and kept counts as success below.
    if (exists && bytes == content) return BKEditAnswer::keep;
    bytes = content;
    return BKEditAnswer::write;
  };
  switch (BKUpdateFile(fullPath, edit, options, error, batch)) {
    case BKUpdateStatus::written:
    case BKUpdateStatus::kept: return true;
    case BKUpdateStatus::openFailed:
    case BKUpdateStatus::missing:  // not when creating
      BKShowOpenError(error);
      return false;
    case BKUpdateStatus::writeFailed: break;
  }
  BKShowIoError(error);
  return false;
}

bool BKItem::Read(const std::string& fullPath) {
  std::string bytes;
  bool openFailed = false;
  const bool ok = BKReadItemFile(fullPath, bytes, &openFailed);
  // Set even when the read fails after opening or no section line is found; only a failed open
  // leaves the old title.
  if (!openFailed) m_strTitle = BKItemTitleFromPath(fullPath);
  return ok && BKItemFile::Parse(bytes).Read(*this);
}

bool BKItem::Write(const std::string& fullPath, BKWriteBatch* batch) const {
  return BKWriteItemFile(fullPath, BKItemFile::NewFileBytes(*this), batch);
}
