/*
 * Puts one value into one field of a record and returns whether that altered it, the answer
 * BKChangeItems passes on to CBKDoc::UpdateItem.
 */
#include "store/item_field.h"

namespace {
bool SetText(std::string& field, const std::string& value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

bool BKApplyItemField(BKItem& item, BKItemField field, const BKFieldValue& value) {
  switch (field) {
    case BKItemField::target:
      // Compared as a flag: a stored 2 already counts as true and stays 2.
      if ((item.m_bSearchTaisyo != 0) == value.m_bFlag) return false;
      item.m_bSearchTaisyo = value.m_bFlag ? 1 : 0;
      return true;
    case BKItemField::title: return SetText(item.m_strTitle, value.m_strText);
    case BKItemField::url: return SetText(item.m_strURL, value.m_strText);
    case BKItemField::comment: return SetText(item.m_strComment, value.m_strText);
    default: return false;
  }
}
