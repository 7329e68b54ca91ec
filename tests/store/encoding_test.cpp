#include "store/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(EncodingTest, CP932RoundTrip) {
  struct Case {
    const char* utf8;
    const char* cp932;
  };
  const Case cases[] = {
      {"表", "\x95\x5C"},                                          // second byte is a backslash
      {"ｱｲｳﾃﾞｨﾚｸﾄﾘ", "\xB1\xB2\xB3\xC3\xDE\xA8\xDA\xB8\xC4\xD8"},  // half-width katakana
      {"C:\\Data\\表示", "C:\\Data\\\x95\x5C\x8E\xA6"},
      {"a~b", "a~b"},
      {"ソフト", "\x83\x5C\x83\x74\x83\x67"},
      {"①", "\x87\x40"},  // an NEC special character
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(BKEncodeCP932(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.cp932) << c.utf8;
    EXPECT_EQ(BKDecodeCP932(c.cp932), c.utf8) << c.utf8;
  }
}

TEST(EncodingTest, InvalidCP932BytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"a\x80"
       "b",
       "a" + kFFFD + "b"},
      {"\xFF\xFE", kFFFD + kFFFD},
      {"x\x95", "x" + kFFFD},       // lead byte cut off at the end
      {"\x85\x40z", kFFFD + "@z"},  // unassigned lead byte, then a valid byte
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(BKDecodeCP932(c.bytes), c.utf8);
}

TEST(EncodingTest, FileEncodingAndCp932Limits) {
  const std::pair<std::string, BKFileEncoding> cases[] = {
      {"\xEF\xBB\xBF"
       "表 \xF0\x9F\x98\x80",
       BKFileEncoding::utf8},
      {"\xEF\xBB\xBF"
       "a\xC3(b",
       BKFileEncoding::utf8},               // a BOM decides, whatever follows
      {"日本語", BKFileEncoding::utf8},     // UTF-8 without BOM
      {"日本\xA0", BKFileEncoding::cp932},  // UTF-8 but for one byte
      {"\x95\x5C", BKFileEncoding::cp932},
      {"abc", BKFileEncoding::cp932},
  };
  for (const auto& [bytes, encoding] : cases)
    EXPECT_EQ(BKDetectFileEncoding(bytes), encoding) << bytes;
  std::string out;
  EXPECT_FALSE(BKEncodeCP932("\xF0\x9F\x98\x80", out));
  EXPECT_FALSE(BKEncodeCP932("a\xC3", out));  // cut-off UTF-8
  EXPECT_FALSE(
      BKEncodeCP932("z\xF3\xA0\x80\x9B", out));  // a tag character the converter would drop
}

// Recoding a CP932 file to UTF-8 loses no byte: what CP932 cannot map stays.
TEST(EncodingTest, RecodingKeepsUnmappedBytes) {
  const std::string bytes = "\x95\x5C\xA0\x80\xFD\xFE\xFF\x85\x40x\x95";
  EXPECT_EQ(BKRecodeCP932AsUTF8(bytes), "表\xA0\x80\xFD\xFE\xFF\x85@x\x95");
  EXPECT_EQ(BKDecodeCP932(bytes),
            "表" + kFFFD + kFFFD + kFFFD + kFFFD + kFFFD + kFFFD + "@x" + kFFFD);
}

TEST(EncodingTest, Utf8Validation) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string sanitized;
  };
  const Case cases[] = {
      {"plain", true, "plain"},
      {"表\xF0\x9F\x98\x80", true, "表\xF0\x9F\x98\x80"},
      {"\xC0\xAF", false, kFFFD + kFFFD},                          // overlong slash
      {"\xED\xA0\x80", false, kFFFD + kFFFD + kFFFD},              // surrogate
      {"\xF4\x90\x80\x80", false, kFFFD + kFFFD + kFFFD + kFFFD},  // above U+10FFFF
      {"a\xE8\xA1", false, "a" + kFFFD + kFFFD},                   // cut off at the end
      {"\x95\x5C", false, kFFFD + "\\"},                           // CP932 bytes taken for UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BKIsValidUTF8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(BKSanitizeUTF8(c.bytes), c.sanitized) << c.bytes;
  }
}

TEST(EncodingTest, TruncateKeepsWholeCharacters) {
  const std::string text = "ab表示";  // 2 + 3 + 3 bytes
  EXPECT_EQ(BKTruncateUTF8(text, 100), text);
  EXPECT_EQ(BKTruncateUTF8(text, 8), text);
  EXPECT_EQ(BKTruncateUTF8(text, 7), "ab表");
  EXPECT_EQ(BKTruncateUTF8(text, 5), "ab表");
  EXPECT_EQ(BKTruncateUTF8(text, 4), "ab");
  EXPECT_EQ(BKTruncateUTF8(text, 0), "");
}

}  // namespace
