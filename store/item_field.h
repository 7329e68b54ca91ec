#pragma once
// Changing one field of an item record, as the list's item commands do. The
// field is named by the number of the list column that shows it.

#include <string>

#include "store/item.h"

enum BKItemField {
  BKF_TITLE = 0,
  BKF_TARGET = 1,  // survey-target flag
  BKF_URL = 3,
  BKF_COMMENT = 4,
};

// A flag for BKF_TARGET, a text for the other fields.
struct BKFieldValue {
  bool m_bFlag = false;
  std::string m_strText;

  static BKFieldValue Flag(bool b) { return BKFieldValue{b, {}}; }
  static BKFieldValue Text(std::string s) { return BKFieldValue{false, std::move(s)}; }
};

// Puts the value into the record's field; true only when the record changed.
// Texts compare byte for byte; the update time and the error text are not
// fields this can change (false).
bool BKApplyItemField(BKItem& item, int field, const BKFieldValue& value);
