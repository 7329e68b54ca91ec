/*
 * Checks how an item file is parsed, read into a record, updated and written, down to the single
 * byte. Parse keeps the bytes and settles the encoding, Read fills a record from them, and Update
 * compares a record with the file and rewrites the lines of keys whose values differ. The record
 * should therefore be read from the file before it is changed, or its defaults would count as
 * edits. New files are made from a record alone.
 */
#include "store/item_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/item.h"
#include "support/date_time.h"

namespace {

// The byte order mark U+FEFF in UTF-8.
const std::string kBom = "\xEF\xBB\xBF";
// U+FFFD, the replacement character, also in UTF-8. It stands in the record for a byte that cannot
// be decoded, while the file keeps the byte itself.
const std::string kFFFD = "\xEF\xBF\xBD";

// A favourite as another program leaves it: a [DEFAULT] section, extra keys and
// a property-store section after ours.
const std::string kFavourite =
    "[DEFAULT]\r\n"
    "BASEURL=http://127.0.0.1/base\r\n"
    "[InternetShortcut]\r\n"
    "URL=http://127.0.0.1/a\r\n"
    "IDList=\r\n"
    "IconFile=http://127.0.0.1/favicon.ico\r\n"
    "IconIndex=1\r\n"
    "LAST_UPDATE=2000/05/01 21:03:09\r\n"
    "SEARCHED_STATUS=\r\n"
    "[{000214A0-0000-0000-C000-000000000046}]\r\n"
    "Prop3=19,11\r\n";

TEST(ItemFileTest, EveryFileWrittenBackUnchangedKeepsEveryByte) {
  // The inputs mix encodings, line ends and broken bytes, including an empty file. The last one
  // gives its length of 7 because it holds NUL bytes, at which a plain C string would end.
  const std::string cases[] = {
      kFavourite,
      "[InternetShortcut]\r\nCOMMENT=a\xA0z\x80\xFD\xFE\xFF\x85\x40\r\n",  // bytes CP932 cannot map
      "[InternetShortcut]\r\nCOMMENT=日本語\r\n",                          // UTF-8 without BOM
      kBom + "\r\n[InternetShortcut]\r\nCOMMENT=\xF0\x9F\x98\x80\r\n",     // BOM on its own line
      kBom + "[InternetShortcut]\r\nCOMMENT=\xF0\x9F\x98\x80\xC3(\r\n",    // BOM before the section
      "[InternetShortcut]\nURL=u\nCOMMENT=c",                              // LF, no final line end
      "[InternetShortcut]\r\r\nURL=u\r\n\r\n\n\r",
      "",
      std::string("\0\n\xFF\r\n[\0", 7),
  };
  for (const std::string& bytes : cases) {
    BKItemFile file = BKItemFile::Parse(bytes);
    EXPECT_EQ(file.Bytes(), bytes);
    BKItem item;
    file.Read(item);
    // Update returns false when the record matches the file. Undecodable bytes must not count as a
    // change, although the record holds replacement characters for them.
    EXPECT_FALSE(file.Update(item)) << bytes;
    EXPECT_EQ(file.Bytes(), bytes);
  }
}

// A BOM decides for UTF-8 even if a later byte is invalid. Without one, text that is valid UTF-8
// beyond ASCII is taken as UTF-8 and the rest as CP932. The CP932 bytes of 日本語 begin with 0x93,
// which cannot start a UTF-8 sequence, so the two are told apart. Pure ASCII fits both and counts
// as CP932.
TEST(ItemFileTest, EncodingIsTakenFromTheBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    BKFileEncoding encoding;
    std::string comment;
  };
  const Case cases[] = {
      {"CP932", "[InternetShortcut]\r\nCOMMENT=\x93\xFA\x96\x7B\x8C\xEA\r\n", BKFileEncoding::cp932,
       "日本語"},
      {"UTF-8 without BOM", "[InternetShortcut]\r\nCOMMENT=日本語\r\n", BKFileEncoding::utf8,
       "日本語"},
      {"BOM on its own line", kBom + "\r\n[InternetShortcut]\r\nCOMMENT=日本語\r\n",
       BKFileEncoding::utf8, "日本語"},
      {"BOM before the section", kBom + "[InternetShortcut]\r\nCOMMENT=日本語\r\n",
       BKFileEncoding::utf8, "日本語"},
      {"BOM, invalid byte", kBom + "[InternetShortcut]\r\nCOMMENT=a\xA0z\r\n", BKFileEncoding::utf8,
       "a" + kFFFD + "z"},
      {"ASCII only", "[InternetShortcut]\r\nCOMMENT=abc\r\n", BKFileEncoding::cp932, "abc"},
      {"unmapped CP932 byte", "[InternetShortcut]\r\nCOMMENT=a\xA0z\r\n", BKFileEncoding::cp932,
       "a" + kFFFD + "z"},
  };
  for (const Case& c : cases) {
    BKItemFile file = BKItemFile::Parse(c.bytes);
    BKItem item;
    EXPECT_TRUE(file.Read(item)) << c.what;
    EXPECT_EQ(file.Encoding(), c.encoding) << c.what;
    EXPECT_EQ(item.m_strComment, c.comment) << c.what;
  }
}

TEST(ItemFileTest, UpdateRewritesOnlyTheLinesOfChangedKeys) {
  using Change = std::function<void(BKItem&)>;
  // Sets the two fields that a survey result changes here; the favourite's other lines must come
  // out as they were.
  const Change survey = [](BKItem& item) {
    item.m_stLastUpdate = BKTime(2024, 1, 2, 3, 4, 5);
    item.m_strSearchedStatus = "ok";
  };
  struct Case {
    const char* what;
    std::string before;
    Change change;
    std::string after;
  };
  // 表 is 95 5C in CP932, and its second byte is the code of a backslash, so it must not be treated
  // as one. When a file moves to UTF-8, 95 5C is converted but the unmapped A0 is copied raw. In
  // the case ending in a CR, a lone LF after it would read as one CRLF and lose the CR, hence the
  // "\r\r\n". Keys match without regard to letter case: validator_etag is rewritten as
  // VALIDATOR_ETAG.
  const Case cases[] = {
      {"other programs' lines and sections stay", kFavourite, survey,
       "[DEFAULT]\r\nBASEURL=http://127.0.0.1/base\r\n[InternetShortcut]\r\n"
       "URL=http://127.0.0.1/a\r\nIDList=\r\nIconFile=http://127.0.0.1/favicon.ico\r\n"
       "IconIndex=1\r\nLAST_UPDATE=2024/01/02 03:04:05\r\nSEARCHED_STATUS=ok\r\n"
       "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n"},
      {"missing keys after the section's last key, in the order of a new file",
       "[InternetShortcut]\r\nURL=u\r\nIconIndex=0\r\n[Other]\r\nX=1\r\n",
       [](BKItem& item) {
         // The file has no SEARCH_TAISYO line and the default is 1, so 0 is a difference and adds
         // the line. LAST_UPDATE and SEARCHED_STATUS are missing too, but their empty values add
         // nothing. IconIndex is not one of the record's keys, so the new lines go after URL,
         // ahead of it.
         item.m_bSearchTaisyo = 0;
         item.m_strComment = "c";
       },
       "[InternetShortcut]\r\nURL=u\r\nCOMMENT=c\r\nSEARCH_TAISYO=0\r\nIconIndex=0\r\n"
       "[Other]\r\nX=1\r\n"},
      {"bytes CP932 cannot map stay, the file stays CP932",
       "[InternetShortcut]\r\nURL=u\r\nCOMMENT=a\xA0\x80z\r\n",
       [](BKItem& item) { item.m_strURL = "表"; },
       "[InternetShortcut]\r\nURL=\x95\x5C\r\nCOMMENT=a\xA0\x80z\r\n"},
      {"UTF-8 without BOM stays so", "[InternetShortcut]\r\nCOMMENT=日本語\r\nSEARCHED_STATUS=\r\n",
       [](BKItem& item) { item.m_strSearchedStatus = "ｴﾗｰ"; },
       "[InternetShortcut]\r\nCOMMENT=日本語\r\nSEARCHED_STATUS=ｴﾗｰ\r\n"},
      {"a value CP932 cannot hold: UTF-8, BOM on a line of its own, unmapped bytes kept",
       "[InternetShortcut]\r\nURL=\x95\x5C\r\nCOMMENT=a\xA0z\r\n",
       [](BKItem& item) { item.m_strSearchedStatus = "\xF0\x9F\x98\x80"; },
       kBom + "\r\n[InternetShortcut]\r\nURL=表\r\nCOMMENT=a\xA0z\r\nSEARCHED_STATUS="
              "\xF0\x9F\x98\x80\r\n"},
      {"BOM before the section stays there", kBom + "[InternetShortcut]\r\nURL=u\r\n",
       [](BKItem& item) { item.m_strURL = "\xF0\x9F\x98\x80"; },
       kBom + "[InternetShortcut]\r\nURL=\xF0\x9F\x98\x80\r\n"},
      {"LF line ends and no final line end", "[InternetShortcut]\nURL=u",
       [](BKItem& item) { item.m_strComment = "c"; }, "[InternetShortcut]\nURL=u\nCOMMENT=c\n"},
      {"a CR that ended the file stays in its line", "[InternetShortcut]\nURL=u\r",
       [](BKItem& item) { item.m_strComment = "c"; }, "[InternetShortcut]\nURL=u\r\r\nCOMMENT=c\n"},
      {"a time the record cannot hold stays as written",
       "[InternetShortcut]\r\nLAST_UPDATE=1960/01/01 00:00:00\r\nSEARCHED_STATUS=\r\n",
       [](BKItem& item) { item.m_strSearchedStatus = "x"; },
       "[InternetShortcut]\r\nLAST_UPDATE=1960/01/01 00:00:00\r\nSEARCHED_STATUS=x\r\n"},
      {"a time written in another form stays until the time changes",
       "[InternetShortcut]\r\nLAST_UPDATE=2000/5/1 1:2:3\r\nURL=u\r\n",
       [](BKItem& item) { item.m_strURL = "v"; },
       "[InternetShortcut]\r\nLAST_UPDATE=2000/5/1 1:2:3\r\nURL=v\r\n"},
      {"every line of a repeated key, so no old value can win",
       "[InternetShortcut]\r\nSEARCH_TAISYO=0\r\nSEARCH_TAISYO=0\r\n",
       [](BKItem& item) { item.m_bSearchTaisyo = 1; },
       "[InternetShortcut]\r\nSEARCH_TAISYO=1\r\nSEARCH_TAISYO=1\r\n"},
      {"no section: the section line before the first key", "; note\r\nURL=u\r\n",
       [](BKItem& item) { item.m_strComment = "c"; },
       "; note\r\n[InternetShortcut]\r\nURL=u\r\nCOMMENT=c\r\n"},
      {"validators go after the six known keys",
       "[InternetShortcut]\r\nURL=u\r\nLAST_UPDATE=\r\nCOMMENT=\r\nSEARCHED_STATUS=\r\n"
       "SEARCH_TAISYO=1\r\n[Other]\r\nX=1\r\n",
       [](BKItem& item) {
         // The quotes and the blank belong to the value and have to reach the file as they are.
         item.m_strValidatorETag = "W/\"a b\"";
         item.m_strValidatorHash = "e3b0";
         item.m_strValidatorText = "1:9f86";
       },
       "[InternetShortcut]\r\nURL=u\r\nLAST_UPDATE=\r\nCOMMENT=\r\nSEARCHED_STATUS=\r\n"
       "SEARCH_TAISYO=1\r\nVALIDATOR_ETAG=W/\"a b\"\r\nVALIDATOR_HASH=e3b0\r\n"
       "VALIDATOR_TEXT=1:9f86\r\n[Other]\r\nX=1\r\n"},
      {"a text fingerprint of another version is replaced; unknown keys stay",
       "[InternetShortcut]\r\nVALIDATOR_TEXT=0:ab\r\nVALIDATOR_SOON=x\r\nVALIDATOR_HASH=ab\r\n",
       [](BKItem& item) { item.m_strValidatorText = "1:cd"; },
       "[InternetShortcut]\r\nVALIDATOR_TEXT=1:cd\r\nVALIDATOR_SOON=x\r\nVALIDATOR_HASH=ab\r\n"},
      {"a changed validator rewrites its own line only",
       "[InternetShortcut]\r\nvalidator_etag=\"1\"\r\nVALIDATOR_HASH=ab\r\n",
       [](BKItem& item) { item.m_strValidatorETag = "\"2\""; },
       "[InternetShortcut]\r\nVALIDATOR_ETAG=\"2\"\r\nVALIDATOR_HASH=ab\r\n"},
      {"line breaks in a value become blanks", "[InternetShortcut]\r\n",
       [](BKItem& item) { item.m_strComment = "a\r\nURL=x"; },
       "[InternetShortcut]\r\nCOMMENT=a  URL=x\r\n"},
  };
  for (const Case& c : cases) {
    BKItemFile file = BKItemFile::Parse(c.before);
    BKItem item;
    // Fills the record first, so that the change below is the sole difference Update can find.
    file.Read(item);
    c.change(item);
    EXPECT_TRUE(file.Update(item)) << c.what;
    EXPECT_EQ(file.Bytes(), c.after) << c.what;
    // What was written reads back as the record, and writing it again changes nothing.
    BKItemFile again = BKItemFile::Parse(file.Bytes());
    BKItem back;
    EXPECT_TRUE(again.Read(back)) << c.what;
    // The comment is left out of these comparisons. In the last case "a\r\nURL=x" is written with
    // two blanks for the line break, so it could not read back equal. The URL check there shows
    // that the text after the break did not become a URL line.
    EXPECT_EQ(back.m_strURL, item.m_strURL) << c.what;
    EXPECT_EQ(back.m_strSearchedStatus, item.m_strSearchedStatus) << c.what;
    EXPECT_EQ(back.m_bSearchTaisyo, item.m_bSearchTaisyo) << c.what;
    EXPECT_EQ(back.m_strValidatorETag, item.m_strValidatorETag) << c.what;
    EXPECT_EQ(back.m_strValidatorHash, item.m_strValidatorHash) << c.what;
    EXPECT_EQ(back.m_strValidatorText, item.m_strValidatorText) << c.what;
    // Guards against a file that would be rewritten on each pass although nothing in it has
    // changed.
    EXPECT_FALSE(again.Update(back)) << c.what;
  }
}

// The known keys are written even when empty, with SEARCH_TAISYO at its default of 1. The
// validators differ: an empty one gets no line.
TEST(ItemFileTest, NewFileIsSixLinesInCp932OrUtf8WithTheBomOnItsOwnLine) {
  BKItem item;
  item.m_strURL = "http://127.0.0.1/表";
  EXPECT_EQ(BKItemFile::NewFileBytes(item),
            "[InternetShortcut]\r\nURL=http://127.0.0.1/\x95\x5C\r\nLAST_UPDATE=\r\nCOMMENT=\r\n"
            "SEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\n");
  // CP932 has no code for this character, so the whole file turns to UTF-8. The URL changes with
  // it, from 95 5C to the UTF-8 bytes of 表.
  item.m_strComment = "\xF0\x9F\x98\x80";
  EXPECT_EQ(BKItemFile::NewFileBytes(item),
            kBom +
                "\r\n[InternetShortcut]\r\nURL=http://127.0.0.1/表\r\nLAST_UPDATE=\r\n"
                "COMMENT=\xF0\x9F\x98\x80\r\nSEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\n");
  // A surveyed item keeps what the survey compares, after the six lines.
  item.m_strComment.clear();
  // With the comment cleared the values fit CP932 again, and the BOM is gone. The ETag was never
  // set, so only the hash and text lines follow.
  item.m_strValidatorHash = "e3b0c442";
  item.m_strValidatorText = "1:9f86";
  EXPECT_EQ(BKItemFile::NewFileBytes(item),
            "[InternetShortcut]\r\nURL=http://127.0.0.1/\x95\x5C\r\nLAST_UPDATE=\r\nCOMMENT=\r\n"
            "SEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\nVALIDATOR_HASH=e3b0c442\r\n"
            "VALIDATOR_TEXT=1:9f86\r\n");
}

}  // namespace
