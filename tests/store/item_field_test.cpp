#include "store/item_field.h"

#include <gtest/gtest.h>

namespace {

TEST(ItemField, ChangesOnlyWhenTheValueDiffers) {
  struct Case {
    int field;
    BKFieldValue value;
    bool changed;
  } cases[] = {
      {BKF_TARGET, BKFieldValue::Flag(true), false},  // already a target
      {BKF_TARGET, BKFieldValue::Flag(false), true},
      {BKF_TITLE, BKFieldValue::Text("t"), false},
      {BKF_TITLE, BKFieldValue::Text("T"), true},  // byte compare: case counts
      {BKF_URL, BKFieldValue::Text("http://a/"), false},
      {BKF_URL, BKFieldValue::Text("http://a/ "), true},
      {BKF_COMMENT, BKFieldValue::Text("メモ"), false},
      {BKF_COMMENT, BKFieldValue::Text(""), true},
      {2, BKFieldValue::Text("2000/01/01 00:00:00"), false},  // the update time is not changed here
      {5, BKFieldValue::Text("x"), false},
  };
  for (const Case& c : cases) {
    BKItem item;
    item.m_strTitle = "t";
    item.m_strURL = "http://a/";
    item.m_strComment = "メモ";
    const BKItem before = item;
    EXPECT_EQ(BKApplyItemField(item, c.field, c.value), c.changed) << c.field << c.value.m_strText;
    const std::string* text = c.field == BKF_TITLE ? &item.m_strTitle
                              : c.field == BKF_URL ? &item.m_strURL
                              : c.field == BKF_COMMENT ? &item.m_strComment
                                                       : nullptr;
    if (c.field == BKF_TARGET)
      EXPECT_EQ(item.m_bSearchTaisyo, c.value.m_bFlag ? 1 : 0);
    else if (text)
      EXPECT_EQ(*text, c.value.m_strText);
    else
      EXPECT_TRUE(item.m_stLastUpdate.IsEmpty() && item.m_strTitle == before.m_strTitle);
  }
  BKItem off;
  off.m_bSearchTaisyo = 0;
  EXPECT_FALSE(BKApplyItemField(off, BKF_TARGET, BKFieldValue::Flag(false)));
  EXPECT_TRUE(BKApplyItemField(off, BKF_TARGET, BKFieldValue::Flag(true)));
  EXPECT_EQ(off.m_bSearchTaisyo, 1);
}

}  // namespace
