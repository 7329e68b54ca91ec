#include "survey/validator.h"

#include <gtest/gtest.h>

#include <string>

#include "support/date_time.h"
#include "survey/body_hash.h"

namespace {

TEST(ValidatorTest, OnlyAChangeFromAStoredValueOfTheSameKindMarksThePage) {
  const BKDateTime before = BKTime(2001, 2, 3, 4, 5, 6);
  const BKDateTime survey = BKTime(2026, 12, 15, 18, 0, 0);
  struct Case {
    const char* what;
    std::string etag, hash;  // stored
    BKValidator seen;
    bool changed;
  };
  const Case cases[] = {
      {"first survey records", "", "", {BKValidatorKind::etag, "\"1\""}, false},
      {"same ETag", "\"1\"", "", {BKValidatorKind::etag, "\"1\""}, false},
      {"other ETag", "\"1\"", "", {BKValidatorKind::etag, "W/\"1\""}, true},
      {"first hash, though an ETag was stored",
       "\"1\"",
       "",
       {BKValidatorKind::bodyHash, "ab"},
       false},
      {"same hash", "", "ab", {BKValidatorKind::bodyHash, "ab"}, false},
      {"other hash", "", "ab", {BKValidatorKind::bodyHash, "cd"}, true},
  };
  for (const Case& c : cases) {
    BKItem item;
    item.m_stLastUpdate = before;
    item.m_strValidatorETag = c.etag;
    item.m_strValidatorHash = c.hash;
    EXPECT_EQ(BKApplyValidator(item, c.seen, survey), c.changed) << c.what;
    EXPECT_EQ(item.m_stLastUpdate, c.changed ? survey : before) << c.what;
    const std::string& stored =
        c.seen.m_kind == BKValidatorKind::etag ? item.m_strValidatorETag : item.m_strValidatorHash;
    EXPECT_EQ(stored, c.seen.m_strValue) << c.what;
  }
}

TEST(ValidatorTest, BodyHashIsSha256OfTheFirstTwoMegabytes) {
  BKBodyHash empty;
  EXPECT_EQ(empty.Hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  BKBodyHash abc;
  EXPECT_TRUE(abc.Add("a", 1));
  EXPECT_TRUE(abc.Add("bc", 2));
  EXPECT_EQ(abc.Hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  // Bytes past the limit do not count: a page that only grows at its end
  // beyond 2 MB hashes the same.
  const std::string block(BK_BODY_HASH_LIMIT - 1, 'x');
  BKBodyHash a, b;
  EXPECT_TRUE(a.Add(block.data(), block.size()));
  EXPECT_FALSE(a.Add("yz", 2));
  EXPECT_TRUE(b.Add(block.data(), block.size()));
  EXPECT_FALSE(b.Add("yq", 2));
  EXPECT_FALSE(b.Add("more", 4));
  EXPECT_EQ(a.Hex(), b.Hex());
}

}  // namespace
