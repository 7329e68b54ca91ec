#pragma once
// The items that changed since the last survey, gathered from every folder:
// the window's "更新されたページ" node and the terminal's list of changes.

#include <string>
#include <vector>

#include "store/doc.h"

struct BKUpdatedItem {
  std::string m_strFolder;  // the folder that holds it, "BookMark\News"
  BKItem m_item;
};

// Appends every item in folderRel and the folders below it whose list picture
// is "updated" (BKGetItemImage with lastSearch and searchedSinceStart), folder
// by folder in the tree's order, each folder's items in the list's order.
// False when folderRel is no folder or a folder vanished during the walk; one
// removed between the walk and its listing is passed over.
bool BKCollectUpdatedItems(const CBKDoc& doc, const std::string& lastSearch,
                           bool searchedSinceStart, std::vector<BKUpdatedItem>& items,
                           const std::string& folderRel = "BookMark");
