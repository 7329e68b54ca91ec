#pragma once
// Changing one field of an item record, as the item commands do. Which list
// column shows a field is the list's business.

#include <string>

#include "store/item.h"

// The fields a user edits; the update time and the survey status are the survey's.
enum class BKItemField {
  title,
  target,  // survey-target flag
  url,
  comment,
};

// A flag for BKItemField::target, a text for the other fields.
struct BKFieldValue {
  bool m_bFlag = false;
  std::string m_strText;

  static BKFieldValue Flag(bool b) { return BKFieldValue{b, {}}; }
  static BKFieldValue Text(std::string s) { return BKFieldValue{false, std::move(s)}; }
};

// Puts the value into the record's field; true only when the record changed.
// Texts compare byte for byte.
bool BKApplyItemField(BKItem& item, BKItemField field, const BKFieldValue& value);
