// Line differences between two page texts, as diff -u shows them.

#include "survey/text_diff.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

std::string Numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(TextDiffTest, RemovedAddedAndHunksAsDiffWritesThem) {
  struct Case {
    const char* what;
    std::string before, after;
    Lines removed, added;
    Lines headers;
  };
  const Case cases[] = {
      {"the same", "a\nb\n", "a\nb\n", {}, {}, {}},
      {"a line changed", "a\nb\nc\n", "a\nB\nc\n", {"b"}, {"B"}, {"@@ -1,3 +1,3 @@"}},
      {"into an empty text", "", "x\ny\n", {}, {"x", "y"}, {"@@ -0,0 +1,2 @@"}},
      {"the last line, without its line end", "a\nb", "a\n", {"b"}, {}, {"@@ -1,2 +1 @@"}},
      {"two edits far apart are two hunks",
       Numbered(1, 20),
       "line 1\nLINE 2\n" + Numbered(3, 18) + "LINE 19\nline 20\n",
       {"line 2", "line 19"},
       {"LINE 2", "LINE 19"},
       {"@@ -1,5 +1,5 @@", "@@ -16,5 +16,5 @@"}},
      {"a moved block: the LCS keeps the most",
       "a\nb\nc\nd\n",
       "c\nd\na\nb\n",
       {"a", "b"},
       {"a", "b"},
       {"@@ -1,4 +1,4 @@"}},
  };
  for (const Case& c : cases) {
    const BKTextDiff diff = BKDiffTexts(c.before, c.after);
    EXPECT_EQ(diff.m_vecRemoved, c.removed) << c.what;
    EXPECT_EQ(diff.m_vecAdded, c.added) << c.what;
    Lines headers;
    for (const BKDiffHunk& hunk : diff.m_vecHunks) headers.push_back(BKHunkHeader(hunk));
    EXPECT_EQ(headers, c.headers) << c.what;
  }
  const BKTextDiff diff = BKDiffTexts("a\nb\nc\n", "a\nB\nc\n");
  EXPECT_EQ(diff.m_vecHunks.at(0).m_vecLines, (Lines{" a", "-b", "+B", " c"}));
}

TEST(TextDiffTest, AHugeMiddleIsTakenOutAndPutInWhole) {
  // 3000 x 3000 lines differ entirely: past the table's bound.
  const std::string before = "head\n" + Numbered(1, 3000) + "tail\n";
  std::string after = "head\n";
  for (int i = 1; i <= 3000; ++i) after += "other " + std::to_string(i) + "\n";
  after += "tail\n";
  const BKTextDiff diff = BKDiffTexts(before, after);
  EXPECT_EQ(diff.m_vecRemoved.size(), 3000u);
  EXPECT_EQ(diff.m_vecAdded.size(), 3000u);
  ASSERT_EQ(diff.m_vecHunks.size(), 1u);
  EXPECT_EQ(BKHunkHeader(diff.m_vecHunks[0]), "@@ -1,3002 +1,3002 @@");
}

}  // namespace
