/*
 * Checks that BKCollectUpdatedItems walks the folder tree and gathers the items that count as
 * updated since the last survey. The fixture lays out a small tree with times before, at and after
 * noon on 2000/01/01, the LastSearch value that the first test passes. The tests then vary
 * LastSearch, the survey flag and the starting folder.
 */
#include "store/updated_items.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_home.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;  // folder, title

// An empty argument leaves its line out altogether, so never.url has no LAST_UPDATE key at all.
std::string ItemText(const std::string& lastUpdate, const std::string& status = "") {
  std::string text = "[InternetShortcut]\r\nURL=http://127.0.0.1/\r\n";
  if (!lastUpdate.empty()) text += "LAST_UPDATE=" + lastUpdate + "\r\n";
  if (!status.empty()) text += "SEARCHED_STATUS=" + status + "\r\n";
  return text;
}

// Keeps the order of the items, since that order is part of what is tested.
Pairs Collected(const std::vector<BKUpdatedItem>& items) {
  Pairs out;
  for (const BKUpdatedItem& u : items) out.emplace_back(u.m_strFolder, u.m_item.m_strTitle);
  return out;
}

class UpdatedItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home.WriteFile("Data/BookMark/new root.url", ItemText("2000/01/03 00:00:00"));
    m_home.WriteFile("Data/BookMark/A/new.url", ItemText("2000/01/02 00:00:00"));
    m_home.WriteFile("Data/BookMark/A/old.url", ItemText("2000/01/01 00:00:00"));
    m_home.WriteFile("Data/BookMark/A/Deep/at.url", ItemText("2000/01/01 12:00:00"));
    // Newer than every other item, so only its error status can keep it out.
    m_home.WriteFile("Data/BookMark/B/error.url", ItemText("2000/01/05 00:00:00", "Error:404"));
    m_home.WriteFile("Data/BookMark/B/never.url", ItemText(""));
    m_home.WriteFile("Data/BookMark/B/new.url", ItemText("2000/01/04 00:00:00"));
  }
  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(UpdatedItemsTest, TakesTheUpdatedPictureRuleFromEveryFolderInTreeOrder) {
  std::vector<BKUpdatedItem> items;
  ASSERT_TRUE(BKCollectUpdatedItems(m_doc, "2000/01/01 12:00:00", true, items));
  // A folder's own items come before its subfolders. old.url is twelve hours too early, while
  // at.url matches LastSearch exactly and is taken.
  EXPECT_EQ(Collected(items), (Pairs{{"BookMark", "new root"},
                                     {"BookMark\\A", "new"},
                                     {"BookMark\\A\\Deep", "at"},
                                     {"BookMark\\B", "new"}}));
  EXPECT_EQ(items[3].m_item.m_stLastUpdate.wDay, 4);  // the whole record comes along

  // Emptied so that the second result is judged on its own.
  items.clear();
  ASSERT_TRUE(BKCollectUpdatedItems(m_doc, "2000/01/01 12:00:00", true, items, "BookMark\\A"));
  EXPECT_EQ(Collected(items), (Pairs{{"BookMark\\A", "new"}, {"BookMark\\A\\Deep", "at"}}));
}

TEST_F(UpdatedItemsTest, NothingBeforeASurveyOfThisRunEverythingWithoutAnEarlierOne) {
  std::vector<BKUpdatedItem> items;
  ASSERT_TRUE(BKCollectUpdatedItems(m_doc, "", false, items));
  EXPECT_TRUE(items.empty());

  // No survey had ever finished: every item without an error is news.
  ASSERT_TRUE(BKCollectUpdatedItems(m_doc, "", true, items));
  // Seven files less error.url; never.url counts although it has no time.
  EXPECT_EQ(items.size(), 6u);
}

TEST_F(UpdatedItemsTest, AMissingFolderFails) {
  std::vector<BKUpdatedItem> items;
  EXPECT_FALSE(BKCollectUpdatedItems(m_doc, "", true, items, "BookMark\\Gone"));
  // Without a survey the list would be empty anyway, yet the missing folder is still reported.
  EXPECT_FALSE(BKCollectUpdatedItems(m_doc, "", false, items, "BookMark\\Gone"));
  EXPECT_TRUE(items.empty());
}

}  // namespace
