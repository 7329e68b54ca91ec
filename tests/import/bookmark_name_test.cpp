#include "import/bookmark_name.h"

#include <gtest/gtest.h>

#include <string>

#include "app/paths.h"
#include "store/doc.h"
#include "store/encoding.h"
#include "support/temp_home.h"

namespace {

TEST(BookmarkName, TitleBecomesOneName) {
  struct Row {
    std::string title, name;
  };
  const Row rows[] = {
      {"News/Tech", "News／Tech"},
      {"C:\\x", "C＼x"},
      {"a:b,c;d*e?f\"g<h>i|j", "abcdefghij"},
      {std::string("nul\0cut", 7), "nulcut"},
      {".", "．"},
      {"..", "．．"},
      {".:.", "．．"},  // a path step once the colon is gone
      {"...", "..."},
      {"../evil", "..／evil"},
      {"", ""},
      {"::", ""},
      // What is left of a dropped character loses its blanks at the ends and
      // the double blank between; blanks nothing was dropped beside stay.
      {"A : B", "A B"},
      {"Title :", "Title"},
      {" Q? ", "Q"},
      {"日本 | 語　*", "日本 語"},
      {"a\t:\tb", "a b"},
      // Control characters go as forbidden ones do; a tab is a blank.
      {"ab \x1b", "ab"},
      {"\x1b[31mred\x1b[0m", "[31mred[0m"},
      {"a\x01\x7f b\r\n", "a b"},
      {"tab\there", "tab here"},
      {" two  blanks ", " two  blanks "},
  };
  for (const Row& row : rows) EXPECT_EQ(BKImportName(row.title), row.name) << row.title;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The longest prefix the store takes, and not one character more.
void ExpectLongestFit(const std::string& dataDir, const std::string& folderRel,
                      const std::string& name, const std::string& suffix,
                      const std::string& fitted) {
  ASSERT_GE(fitted.size(), suffix.size());
  const std::string stem = fitted.substr(0, fitted.size() - suffix.size());
  EXPECT_EQ(fitted.substr(stem.size()), suffix);
  ASSERT_FALSE(stem.empty());
  EXPECT_EQ(name.compare(0, stem.size(), stem), 0) << "not a prefix: " << stem;
  EXPECT_TRUE(BKIsValidUTF8(stem));
  std::string full;
  EXPECT_LE((fitted + ".url").size(), 255u);
  EXPECT_TRUE(BKFullPath(dataDir, folderRel + "\\" + fitted + ".url", full));
  if (stem.size() < name.size()) {
    const std::string longer = BKTruncateUTF8(name, stem.size() + 4) + suffix + ".url";
    EXPECT_FALSE(longer.size() <= 255 && BKFullPath(dataDir, folderRel + "\\" + longer, full))
        << longer;
  }
}

TEST(BookmarkName, LongNamesAreShortenedToWhatFits) {
  BKTempHome home;
  const std::string data = home.DataDir();
  const std::string folder = "BookMark\\Dest";
  struct Row {
    const char* what;
    std::string name, suffix;
  };
  const Row rows[] = {
      {"Japanese, over 255 bytes", Repeat("あ", 300), ""},
      {"ASCII, over the path limit", Repeat("a", 400), ""},
      {"numbered", Repeat("b", 400), " (12)"},
      {"emoji and half-width katakana", Repeat("😀ｱ", 100), " (2)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string fitted;
    ASSERT_TRUE(BKFitItemName(data, folder, row.name, row.suffix, fitted));
    ExpectLongestFit(data, folder, row.name, row.suffix, fitted);
  }

  // A short name is kept whole; an empty one stays empty.
  std::string fitted;
  ASSERT_TRUE(BKFitItemName(data, folder, "short", "", fitted));
  EXPECT_EQ(fitted, "short");
  ASSERT_TRUE(BKFitItemName(data, folder, "", " (2)", fitted));
  EXPECT_EQ(fitted, " (2)");

  // A shortened name does not end in a blank.
  ASSERT_TRUE(BKFitItemName(data, folder, Repeat("ab ", 200), "", fitted));
  EXPECT_NE(fitted.back(), ' ');
  EXPECT_EQ(Repeat("ab ", 200).find(fitted), 0u);

  // Below a folder that leaves no room, nothing fits: not even one character.
  std::string deep = folder, full;
  while (BKFullPath(data, deep + "\\x", full)) deep += "x";
  EXPECT_FALSE(BKFitItemName(data, deep, "title", "", fitted));
}

// An import measures from the collection's root alone: the same names for
// any home, folders that leave room for the folders and items below them.
TEST(BookmarkName, ImportNamesFitFromTheCollectionsRoot) {
  const std::string dest = "BookMark\\Imported";
  const std::string title = Repeat("長い題名", 40);
  std::string rel = dest;
  for (int depth = 0; depth < 3; ++depth) {
    std::string name;
    ASSERT_TRUE(BKFitImportFolderName(rel, title, "", name)) << depth;
    EXPECT_EQ(title.find(name), 0u);
    rel += "\\" + name;
    // An item of 20 bytes still fits inside.
    EXPECT_TRUE(BKImportPathFits(rel + "\\" + std::string(20, 'i') + ".url")) << rel;
  }
  std::string item;
  ASSERT_TRUE(BKFitImportItemName(rel, title, " (2)", item));
  EXPECT_TRUE(BKImportPathFits(rel + "\\" + item + ".url"));
  EXPECT_GE(item.size(), 20u);
  // The limit leaves the Windows Data folder its reserve.
  EXPECT_FALSE(BKImportPathFits(std::string(BK_MAX_PATH - kBKWindowsDataDirReserve + 1, 'a')));
  EXPECT_TRUE(BKImportPathFits("BookMark\\" + std::string(150, 'a')));
  EXPECT_FALSE(BKImportPathFits("BookMark\\" + Repeat("あ", 86)));  // 255 bytes: 258

  // A short title is kept whole; where nothing is left, no folder is made.
  std::string name;
  ASSERT_TRUE(BKFitImportFolderName(dest, "Dev", " (2)", name));
  EXPECT_EQ(name, "Dev (2)");
  EXPECT_FALSE(BKFitImportFolderName("BookMark\\" + std::string(170, 'x'), "Dev", "", name));
}

}  // namespace
