#include "app/edit_limit.h"

#include <gtest/gtest.h>

TEST(EditLimit, KeepsWhatFitsAndCutsOnCharacterBoundaries) {
  struct Case {
    const char* what;
    std::string before, after;
    size_t max;
    std::string kept;
    size_t insertEnd;
  } cases[] = {
      {"within the limit", "abc", "abcd", 5, "abcd", 4},
      {"typing at the end stops at the limit", "abcde", "abcdef", 5, "abcde", 5},
      {"paste is cut to the room left", "ab", "abXYZW", 5, "abXYZ", 5},
      {"insert in the middle keeps the tail", "abcd", "abXYcd", 5, "abXcd", 3},
      // あ is 3 bytes in UTF-8: half a character is never kept
      {"multibyte insertion is cut whole", "abc", "abcああ", 7, "abcあ", 6},
      {"multibyte that does not fit at all", "abcde", "abcdeあ", 7, "abcde", 5},
      {"replacing a selection", "abcde", "aXYZWe", 5, "aXYZe", 4},
      {"already too long: deleting is allowed", "abcdefg", "abcdeg", 5, "abcdeg", 5},
      {"already too long: typing is refused", "abcdefg", "abcdefgh", 5, "abcdefg", 7},
      {"same characters typed again", "aa", "aaaa", 3, "aaa", 3},
  };
  for (const Case& c : cases) {
    size_t end = 0;
    EXPECT_EQ(BKLimitEdit(c.before, c.after, c.max, &end), c.kept) << c.what;
    EXPECT_EQ(end, c.insertEnd) << c.what;
  }
}

TEST(EditLimit, MultibyteCommonPrefixIsNotSplit) {
  // "あ" and "い" share their first two bytes: the change starts at the character.
  size_t end = 0;
  EXPECT_EQ(BKLimitEdit("あ", "いう", 3, &end), "い");
  EXPECT_EQ(end, 3u);
}
