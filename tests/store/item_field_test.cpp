/*
 * Applies one field value at a time to an item record in memory and checks the returned flag,
 * which tells whether the record changed. Each row starts from a fresh item with the same known
 * values, so the order of the rows does not matter.
 */
#include "store/item_field.h"

#include <gtest/gtest.h>

namespace {

TEST(ItemField, ChangesOnlyWhenTheValueDiffers) {
  struct Case {
    BKItemField field;
    BKFieldValue value;
    bool changed;
  } cases[] = {
      {BKItemField::target, BKFieldValue::Flag(true), false},  // already a target
      {BKItemField::target, BKFieldValue::Flag(false), true},
      {BKItemField::title, BKFieldValue::Text("t"), false},
      {BKItemField::title, BKFieldValue::Text("T"), true},  // byte compare: case counts
      {BKItemField::url, BKFieldValue::Text("http://a/"), false},
      {BKItemField::url, BKFieldValue::Text("http://a/ "), true},
      {BKItemField::comment, BKFieldValue::Text("メモ"), false},
      {BKItemField::comment, BKFieldValue::Text(""), true},
      // Not a field: nothing changes (the update time is never one).
      {static_cast<BKItemField>(99), BKFieldValue::Text("2000/01/01 00:00:00"), false},
  };
  for (const Case& c : cases) {
    BKItem item;
    item.m_strTitle = "t";
    item.m_strURL = "http://a/";
    item.m_strComment = "メモ";
    const BKItem before = item;
    EXPECT_EQ(BKApplyItemField(item, c.field, c.value), c.changed)
        << static_cast<int>(c.field) << c.value.m_strText;
    // Picks the text that the field should have changed. It stays null for the flag, which is
    // compared separately, and for the value 99, which names no field.
    const std::string* text = c.field == BKItemField::title     ? &item.m_strTitle
                              : c.field == BKItemField::url     ? &item.m_strURL
                              : c.field == BKItemField::comment ? &item.m_strComment
                                                                : nullptr;
    // The new value is expected in the record whether or not the call reported a change, since an
    // unchanged field already held it.
    if (c.field == BKItemField::target)
      EXPECT_EQ(item.m_bSearchTaisyo, c.value.m_bFlag ? 1 : 0);
    else if (text)
      EXPECT_EQ(*text, c.value.m_strText);
    else
      EXPECT_TRUE(item.m_stLastUpdate.IsEmpty() && item.m_strTitle == before.m_strTitle);
  }
  // The table starts from a default item, whose flag is on. This covers the other start: off to
  // off is no change, off to on is one.
  BKItem off;
  off.m_bSearchTaisyo = 0;
  EXPECT_FALSE(BKApplyItemField(off, BKItemField::target, BKFieldValue::Flag(false)));
  EXPECT_TRUE(BKApplyItemField(off, BKItemField::target, BKFieldValue::Flag(true)));
  EXPECT_EQ(off.m_bSearchTaisyo, 1);
}

}  // namespace
