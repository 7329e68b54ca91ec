#pragma once
// Which of the three list pictures an item gets: plain, updated since the last
// survey of an earlier run, or the last survey met an error.

#include <string>

#include "store/item.h"

enum BKItemImage {
  BK_IMAGE_PLAIN = 0,
  BK_IMAGE_UPDATED = 1,
  BK_IMAGE_ERROR = 2,
};

// lastSearch is LastSearch as read at start-up; searchedSinceStart tells
// whether a survey (cancelled ones included) has ended in this run.
BKItemImage BKGetItemImage(const BKItem& item, const std::string& lastSearch,
                           bool searchedSinceStart);
