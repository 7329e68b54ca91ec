#include "import/bookmark_name.h"

#include <gtest/gtest.h>

#include <string>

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

  // A folder is shortened so that items still fit inside it.
  ASSERT_TRUE(BKFitFolderName(data, folder, std::string(400, 'f'), fitted));
  std::string full;
  EXPECT_TRUE(
      BKFullPath(data, folder + "\\" + fitted + "\\" + std::string(20, 'i') + ".url", full));
  EXPECT_GT(fitted.size(), 100u);

  // Below a folder that leaves no room, nothing fits: not even one character.
  std::string deep = folder;
  while (BKFullPath(data, deep + "\\x", full)) deep += "x";
  EXPECT_FALSE(BKFitItemName(data, deep, "title", "", fitted));
  EXPECT_FALSE(BKFitFolderName(data, deep, "title", fitted));
}

}  // namespace
