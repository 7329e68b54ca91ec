#include "store/item_image.h"

#include "store/datetime.h"

BKItemImage BKGetItemImage(const BKItem& item, const std::string& lastSearch,
                           bool searchedSinceStart) {
  if (!item.m_strSearchedStatus.empty()) return BK_IMAGE_ERROR;
  // Before the first survey of a run nothing counts as new: the marks would
  // only repeat what the user saw last time.
  if (!searchedSinceStart) return BK_IMAGE_PLAIN;
  BKDateTime last;
  if (ParseStoredTime(lastSearch, last) && IsAtOrAfter(item.m_stLastUpdate, last))
    return BK_IMAGE_UPDATED;
  // No survey had ever finished before this run: everything is news.
  if (lastSearch.empty()) return BK_IMAGE_UPDATED;
  return BK_IMAGE_PLAIN;
}
