/*
 * Checks which picture BKGetItemImage picks for an item, given its stored status, its update time,
 * the LastSearch text and whether a survey has run. One table drives the test, and each row names
 * its situation so that a failure tells which rule broke.
 */
#include "store/item_image.h"

#include <gtest/gtest.h>

namespace {

BKItem MakeItem(const char* status, BKDateTime update) {
  BKItem item;
  item.m_strTitle = "t";
  item.m_strSearchedStatus = status;
  item.m_stLastUpdate = update;
  return item;
}

constexpr BKDateTime kNone{};
// The day stands in the fourth place, not the third, so this equals the table's "2000/01/01
// 12:00:00".
constexpr BKDateTime kJan1{2000, 1, 0, 1, 12, 0, 0, 0};
constexpr BKDateTime kJan2{2000, 1, 0, 2, 12, 0, 0, 0};

TEST(ItemImage, RuleTable) {
  // The rows fix the order of the rules: an error status wins over all else, without a survey in
  // this run the rest is plain, and only then do times count. An update time equal to LastSearch
  // still counts as updated.
  struct Case {
    const char* what;
    const char* status;
    BKDateTime update;
    const char* lastSearch;
    bool searched;
    BKItemImage want;
  } cases[] = {
      {"error wins even when recent", "Error:x", kJan2, "2000/01/01 12:00:00", true,
       BK_IMAGE_ERROR},
      {"error before any survey", "Error:x", kNone, "", false, BK_IMAGE_ERROR},
      {"no survey this run: plain", "", kJan2, "2000/01/01 12:00:00", false, BK_IMAGE_PLAIN},
      {"no survey this run, no LastSearch", "", kJan2, "", false, BK_IMAGE_PLAIN},
      {"updated after LastSearch", "", kJan2, "2000/01/01 12:00:00", true, BK_IMAGE_UPDATED},
      {"updated exactly at LastSearch", "", kJan1, "2000/01/01 12:00:00", true, BK_IMAGE_UPDATED},
      {"older than LastSearch", "", kJan1, "2000/01/02 12:00:00", true, BK_IMAGE_PLAIN},
      {"no earlier survey: everything new", "", kJan1, "", true, BK_IMAGE_UPDATED},
      {"no update time, no earlier survey", "", kNone, "", true, BK_IMAGE_UPDATED},
      {"no update time never passes the time test", "", kNone, "2000/01/01 12:00:00", true,
       BK_IMAGE_PLAIN},
      {"unreadable LastSearch", "", kJan2, "yesterday", true, BK_IMAGE_PLAIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BKGetItemImage(MakeItem(c.status, c.update), c.lastSearch, c.searched), c.want)
        << c.what;
  }
}

}  // namespace
