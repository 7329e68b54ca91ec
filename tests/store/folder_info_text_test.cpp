/*
 * Checks the texts made from a folder's data for its properties: name, location, creation time,
 * size and counts. The expected values depend on the local time zone and pin down the exact blanks
 * and units.
 */
#include "store/folder_info_text.h"

#include <gtest/gtest.h>

// The tests run with TZ=Asia/Tokyo.

TEST(FolderInfoText, FillsTheFiveTextsOfTheFolderProperties) {
  BKFolderInfo info;
  info.m_strPath = "/home/u/Data/BookMark/News";
  info.m_strName = "News";
  info.m_dwBytes = 1234567;
  // This is 2000-03-07 17:03:04 in UTC; the nine hours of Tokyo move it to the next day.
  info.m_timeCreated = 952448584;  // 2000-03-08 02:03:04 in Tokyo
  info.m_nFiles = 12;
  info.m_nFolders = 3;

  BKFolderInfoTexts texts = BKMakeFolderInfoTexts(info);
  EXPECT_EQ(texts.m_strName, "News");
  EXPECT_EQ(texts.m_strLocation, "/home/u/Data/BookMark/News");
  EXPECT_EQ(texts.m_strCreated, "2000/03/08  02:03:04");  // two blanks
  EXPECT_EQ(texts.m_strSize, "1234567バイト");            // no digit grouping
  EXPECT_EQ(texts.m_strContents, "ﾌｧｲﾙ数: 12、ﾌｫﾙﾀﾞ数: 3");
}

TEST(FolderInfoText, EmptyFolderShowsZeroCountsAndSize) {
  BKFolderInfo info;
  info.m_strName = "Empty";
  BKFolderInfoTexts texts = BKMakeFolderInfoTexts(info);
  EXPECT_EQ(texts.m_strSize, "0バイト");
  EXPECT_EQ(texts.m_strContents, "ﾌｧｲﾙ数: 0、ﾌｫﾙﾀﾞ数: 0");
}

// 3000000000 is above 2147483647, the largest signed 32-bit value; held in such a type it would
// come out as -1294967296.
TEST(FolderInfoText, SizeAbove2GiBStaysPositive) {
  EXPECT_EQ(BKFormatByteSize(3000000000u), "3000000000バイト");
}
