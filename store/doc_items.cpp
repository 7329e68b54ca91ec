#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "store/doc.h"
#include "store/file_error.h"
#include "store/folder_walk.h"

bool CBKDoc::ReadFolderItems(const std::string& rel, BKItemList& items) const {
  std::string full;
  if (!BKFullPath(rel, full)) return false;
  struct stat st;
  if (stat(full.c_str(), &st) != 0) return false;
  std::vector<BKDirEntry> entries;
  BKListResult listed = BKListDir(full, entries);
  if (listed == BKListResult::vanished) return false;
  for (const BKDirEntry& entry : entries) {
    if (!BKHasUrlExtension(entry.m_strName)) continue;
    // A directory named like an item is handed to Read as well, which reports it.
    BKItem item;
    if (item.Read(full + "/" + entry.m_strName)) items.push_back(std::move(item));
  }
  return true;
}

bool CBKDoc::ReadItem(const std::string& itemRel, BKItem& item) const {
  return item.Read(BKItemFullPath(itemRel));
}

bool CBKDoc::WriteItem(const std::string& itemRel, const BKItem& item) const {
  return item.Write(BKItemFullPath(itemRel));
}

bool CBKDoc::DeleteItem(const std::string& itemRel) const {
  std::string full = BKItemFullPath(itemRel);
  if (unlink(full.c_str()) == 0) return true;
  BKFileError error;
  error.m_cause = BKCauseFromErrno(errno);
  error.m_strFileName = full;
  BKShowIoError(error);
  return false;
}

bool CBKDoc::GetItemFileInfo(const std::string& itemRel, time_t& created, std::string& fullPath,
                             uint32_t& size) const {
  fullPath = BKItemFullPath(itemRel);
  uint64_t nBytes = 0;
  if (!BKCreationTime(fullPath, created, &nBytes)) return false;
  size = static_cast<uint32_t>(nBytes);
  return true;
}
