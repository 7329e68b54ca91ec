/*
 * Checks how a backslash path relative to the data folder becomes a full Linux path, and when it
 * is refused. Two limits apply side by side: the whole path is measured in CP932 bytes against
 * BK_MAX_PATH, and each name in UTF-8 bytes against 255. Paths are built to sit exactly on one
 * limit while clear of the other, then made one character longer. The last test settles which file
 * a title stands for when extensions differ in case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/paths.h"
#include "store/doc.h"
#include "store/encoding.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string Repeat(const std::string& piece, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// A rel whose full path takes exactly `target` CP932 bytes: names of 40 pieces
// of `width` CP932 bytes each, then one ASCII name that makes up the rest.
std::string RelOfCP932Length(const std::string& dataDir, const std::string& piece, size_t width,
                             size_t target) {
  std::string rel = "BookMark";
  size_t len = dataDir.size() + 1 + rel.size();  // ASCII only so far
  // The 2 keeps room for the last separator and at least one n. At width 2 the last name gets at
  // most 81 bytes, and 40 emoji take 160 in UTF-8, so the limit of 255 per name stays out of play.
  while (len + 1 + 40 * width + 2 <= target) {
    rel += "\\" + Repeat(piece, 40);
    len += 1 + 40 * width;
  }
  // The count is unsigned: a target no longer than the data folder plus BookMark would wrap to a
  // huge number.
  return rel + "\\" + std::string(target - len - 1, 'n');
}

class DocPathsTest : public ::testing::Test {
 protected:
  std::string BM(const std::string& rel) const { return m_home.BookMark() + "/" + rel; }
  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(DocPathsTest, PathLimitCountsCP932BytesAsWindowsDid) {
  struct Case {
    const char* piece;
    size_t width;  // CP932 bytes it counts for
    bool inCP932;
  } cases[] = {
      {"n", 1, true}, {"表", 2, true}, {"ソ", 2, true}, {"ｱ", 1, true},
      {"ﾟ", 1, true}, {"～", 2, true}, {"é", 2, false}, {"😀", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    // é and 😀 have no CP932 form to compare with, yet count as 2 bytes each.
    if (c.inCP932) {
      std::string encoded;
      ASSERT_TRUE(BKEncodeCP932(c.piece, encoded));
      EXPECT_EQ(encoded.size(), c.width);
    }
    const std::string rel = RelOfCP932Length(m_home.DataDir(), c.piece, c.width, BK_MAX_PATH);
    std::string full;
    EXPECT_TRUE(m_doc.FullPath(rel, full));
    EXPECT_FALSE(m_doc.FullPath(rel + "n", full));
  }
  // What fitted on Windows takes far more than 260 bytes here.
  std::string full;
  EXPECT_TRUE(m_doc.FullPath(RelOfCP932Length(m_home.DataDir(), "表", 2, BK_MAX_PATH), full));
  // A name of 40 表 is 120 bytes in UTF-8 against 80 in CP932, so each adds 40; passing this check
  // takes at least two such names.
  EXPECT_GT(full.size(), BK_MAX_PATH + 40);
}

TEST_F(DocPathsTest, EachNameKeepsToTheLinuxLimitOf255Bytes) {
  // 85 × "表" is 255 bytes in UTF-8 but only 170 in CP932: the path limit alone would pass 256.
  const std::string name255 = Repeat("表", 85);
  // The longest path below adds 10 bytes for BookMark and its separators and 173 for the names.
  // The strict < leaves room for that, so the refusals come from the name limit.
  ASSERT_LT(m_home.DataDir().size() + 10 + 172, BK_MAX_PATH);
  std::string full;
  EXPECT_TRUE(m_doc.FullPath("BookMark\\" + name255, full));
  EXPECT_FALSE(m_doc.FullPath("BookMark\\" + name255 + "n", full));
  EXPECT_FALSE(m_doc.FullPath("BookMark\\" + name255 + "n\\a", full));  // any component

  BKMessageRecorder recorder;
  EXPECT_FALSE(m_doc.CheckFolderPath("BookMark\\" + name255 + "n"));
  EXPECT_FALSE(m_doc.CreateFolder("BookMark\\" + name255 + "n", true));
  EXPECT_EQ(recorder.Texts(), (Strings{"ﾌｫﾙﾀﾞ名が長すぎます", "ﾌｫﾙﾀﾞ名が長すぎます"}));
  recorder.Clear();
  EXPECT_TRUE(m_doc.CheckFolderPath("BookMark\\" + name255));
  EXPECT_TRUE(m_doc.CreateFolder("BookMark\\" + name255, false));
  EXPECT_TRUE(fs::is_directory(BM(name255)));
  EXPECT_TRUE(recorder.Texts().empty());
}

TEST_F(DocPathsTest, AnItemIsItsFileWhateverTheCaseOfItsExtension) {
  // Needs a file system that tells case apart: f.url and f.URL are two files here.
  for (const char* name : {"a.url", "b.URL", "c.Url", "d.uRl", "f.url", "f.URL"}) {
    m_home.WriteFile("Data/BookMark/" + std::string(name),
                     "[InternetShortcut]\r\nURL=http://x/\r\n");
  }
  struct Case {
    const char* title;
    const char* file;
  } cases[] = {
      {"a", "a.url"},     {"b", "b.URL"}, {"c", "c.Url"},
      {"d", "d.uRl"},     {"f", "f.url"},  // ".url" itself wins
      {"new", "new.url"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_doc.ItemFullPath(std::string("BookMark\\") + c.title), BM(c.file)) << c.title;
  }

  // Read, rewrite and delete reach the one file; no second "b.url" appears.
  BKMessageRecorder recorder;
  BKItem item;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\b", item));
  EXPECT_EQ(item.m_strURL, "http://x/");
  item.m_strURL = "http://y/";
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\b", item));
  EXPECT_FALSE(fs::exists(BM("b.url")));
  EXPECT_NE(m_home.ReadFile("Data/BookMark/b.URL").find("URL=http://y/"), std::string::npos);
  EXPECT_TRUE(m_doc.DeleteItem("BookMark\\b"));
  EXPECT_TRUE(m_doc.DeleteItem("BookMark\\c"));
  EXPECT_FALSE(fs::exists(BM("b.URL")));
  EXPECT_FALSE(fs::exists(BM("c.Url")));
  EXPECT_TRUE(recorder.Texts().empty());
}

}  // namespace
