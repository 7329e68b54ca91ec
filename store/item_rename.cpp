/*
 * Renames an item by copying its bytes to a file under the new title and then removing the old
 * file. The checks on the title and on the old content all come before the write, so a refusal
 * leaves the folder as it was. Removal comes last, so a failure there leaves both files.
 */
#include "store/item_rename.h"

#include <sys/stat.h>

#include <vector>

#include "store/ascii_case.h"
#include "store/folder_walk.h"
#include "store/item_file.h"
#include "store/text_file.h"

namespace {

// False also when either path cannot be examined, for instance because it is missing.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && BKSameFile(sa, sb);
}

}  // namespace

bool BKItemTitleTaken(const CBKDoc& doc, const std::string& folderRel, const std::string& newTitle,
                      const std::string& oldTitle) {
  std::string folder;
  doc.FullPath(folderRel, folder);
  std::vector<BKDirEntry> entries;
  BKListDir(folder, entries);
  // The item's own file, whatever the letter case of its extension (".URL").
  const std::string ownPath = doc.ItemFullPath(folderRel + "\\" + oldTitle);
  const std::string own = ownPath.substr(ownPath.rfind('/') + 1);
  for (const BKDirEntry& entry : entries) {
    // Own file is matched by exact name, so a case-only rename is not blocked by itself.
    if (!BKHasUrlExtension(entry.m_strName) || entry.m_strName == own) continue;
    // Drops the four characters of the extension: "News.URL" has 8, leaving "News".
    std::string_view title(entry.m_strName.data(), entry.m_strName.size() - 4);
    if (BKEqualsNoCase(title, newTitle)) return true;
  }
  return false;
}

bool BKRemoveReplacedItem(const CBKDoc& doc, const std::string& folderRel,
                          const std::string& oldTitle, const std::string& newTitle) {
  if (oldTitle == newTitle) return true;
  // After "news" became "News" on a case-insensitive file system, both paths reach the file just
  // written; deleting the old name would lose the item.
  if (SameFile(doc.ItemFullPath(folderRel + "\\" + oldTitle),
               doc.ItemFullPath(folderRel + "\\" + newTitle))) {
    return true;
  }
  return doc.DeleteItem(folderRel + "\\" + oldTitle);
}

BKRenameResult BKRenameItem(const CBKDoc& doc, const std::string& folderRel,
                            const std::string& oldTitle, const std::string& newTitle) {
  if (newTitle == oldTitle) return BKRenameResult::unchanged;
  if (newTitle.empty() || !BKIsValidName(newTitle)) return BKRenameResult::invalidName;
  if (BKItemTitleTaken(doc, folderRel, newTitle, oldTitle)) return BKRenameResult::taken;
  // The file moves as it is, with the lines and sections of other programs.
  std::string bytes;
  BKItem item;
  // The parsed item only proves there is a section line; the raw bytes are what gets written.
  if (!BKReadItemFile(doc.ItemFullPath(folderRel + "\\" + oldTitle), bytes) ||
      !BKItemFile::Parse(bytes).Read(item)) {
    return BKRenameResult::unreadable;
  }
  if (!BKWriteItemFile(doc.ItemFullPath(folderRel + "\\" + newTitle), bytes))
    return BKRenameResult::writeFailed;
  if (!BKRemoveReplacedItem(doc, folderRel, oldTitle, newTitle)) return BKRenameResult::oldKept;
  return BKRenameResult::renamed;
}
