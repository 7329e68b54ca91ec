#include "store/updated_items.h"

#include <utility>

#include "store/item_image.h"
#include "store/text_file.h"

bool BKCollectUpdatedItems(const CBKDoc& doc, const std::string& lastSearch,
                           bool searchedSinceStart, std::vector<BKUpdatedItem>& items,
                           const std::string& folderRel) {
  // Before the first survey of a run no item is marked, so none need be read.
  if (!searchedSinceStart) {
    std::string full;
    doc.FullPath(folderRel, full);
    return BKIsDirectory(full);
  }
  std::vector<std::string> folders;
  if (!doc.GetFoldersBelow(folderRel, folders)) return false;
  for (const std::string& folder : folders) {
    BKItemList listed;
    // A folder removed since the walk listed it has nothing to show.
    if (!doc.ReadFolderItems(folder, listed)) continue;
    for (BKItem& item : listed) {
      if (BKGetItemImage(item, lastSearch, searchedSinceStart) != BK_IMAGE_UPDATED) continue;
      items.push_back({folder, std::move(item)});
    }
  }
  return true;
}
