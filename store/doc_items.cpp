#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "store/doc.h"
#include "store/file_error.h"
#include "store/file_update.h"
#include "store/folder_walk.h"
#include "store/item_file.h"
#include "store/text_file.h"

bool CBKDoc::ReadFolderItems(const std::string& rel, BKItemList& items) const {
  std::string full;
  FullPath(rel, full);  // a folder that exists is read whatever its path's length
  std::vector<BKDirEntry> entries;
  switch (BKListDir(full, entries)) {
    case BKListResult::ok: break;
    case BKListResult::vanished: return false;
    case BKListResult::unreadable: {
      // A folder that is there but cannot be read has no items; a path that
      // leads nowhere (a name too long, a folder we may not pass) is no folder.
      struct stat st;
      return stat(full.c_str(), &st) == 0;
    }
  }
  // Items are opened relative to their folder, not looked up from the root each.
  const int dirFd = open(full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::unique_ptr<const int, void (*)(const int*)> closeDir(&dirFd, [](const int* fd) {
    if (*fd >= 0) close(*fd);
  });
  full += '/';
  const size_t folderLength = full.size();
  std::string bytes;
  for (const BKDirEntry& entry : entries) {
    // A FIFO or device named like an item would block or never end; a folder is no item.
    if (!entry.m_bRegular || !BKHasUrlExtension(entry.m_strName)) continue;
    full.resize(folderLength);
    full += entry.m_strName;
    BKFileError error;
    bool openFailed = false;
    if (!BKReadListedFileAt(dirFd < 0 ? AT_FDCWD : dirFd, dirFd < 0 ? full : entry.m_strName, full,
                            bytes, error, &openFailed, kBKItemMaxBytes)) {
      if (openFailed)
        BKShowOpenError(error);
      else
        BKShowIoError(error);
      continue;
    }
    BKItem item;
    item.m_strTitle = entry.m_strName.substr(0, entry.m_strName.size() - 4);  // without ".url"
    if (BKItemFile::Parse(bytes).Read(item)) items.push_back(std::move(item));
  }
  return true;
}

bool CBKDoc::ReadItem(const std::string& itemRel, BKItem& item) const {
  return item.Read(ItemFullPath(itemRel));
}

bool CBKDoc::WriteItem(const std::string& itemRel, const BKItem& item, BKWriteBatch* batch) const {
  return item.Write(ItemFullPath(itemRel), batch);
}

BKItemUpdate CBKDoc::UpdateItem(const std::string& itemRel,
                                const std::function<bool(BKItem&)>& change,
                                BKWriteBatch* batch) const {
  const std::string full = ItemFullPath(itemRel);
  // Copies, not references: a batch asks the edit again at its commit when
  // another program changed the item meanwhile.
  const BKFileEdit edit = [change, full](bool exists, std::string& bytes) {
    if (!exists) return BKEditAnswer::keep;
    BKItemFile file = BKItemFile::Parse(bytes);
    BKItem item;
    item.m_strTitle = BKItemTitleFromPath(full);
    file.Read(item);
    if (!change(item) || !file.Update(item)) return BKEditAnswer::keep;
    std::string updated = file.Bytes();
    if (updated == bytes) return BKEditAnswer::keep;
    bytes = std::move(updated);
    return BKEditAnswer::write;
  };
  BKFileError error;
  switch (BKUpdateFile(full, edit, BKUpdateOptions{}, error, batch)) {
    case BKUpdateStatus::written: return BKItemUpdate::written;
    case BKUpdateStatus::kept: return BKItemUpdate::unchanged;
    case BKUpdateStatus::missing: return BKItemUpdate::vanished;
    case BKUpdateStatus::openFailed:
      // The item, or its whole folder, was removed since it was listed.
      if (error.m_cause == BKFileCause::fileNotFound || !BKIsDirectory(BKParentDir(full)))
        return BKItemUpdate::vanished;
      BKShowOpenError(error);
      return BKItemUpdate::failed;
    case BKUpdateStatus::writeFailed: break;
  }
  BKShowIoError(error);
  return BKItemUpdate::failed;
}

bool CBKDoc::DeleteItem(const std::string& itemRel) const {
  std::string full = ItemFullPath(itemRel);
  if (unlink(full.c_str()) == 0) return true;
  BKFileError error;
  error.m_cause = BKCauseFromErrno(errno);
  error.m_strFileName = full;
  BKShowIoError(error);
  return false;
}

bool CBKDoc::GetItemFileInfo(const std::string& itemRel, time_t& created, std::string& fullPath,
                             uint32_t& size) const {
  fullPath = ItemFullPath(itemRel);
  uint64_t nBytes = 0;
  if (!BKCreationTime(fullPath, created, &nBytes)) return false;
  size = static_cast<uint32_t>(nBytes);
  return true;
}
