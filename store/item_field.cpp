#include "store/item_field.h"

namespace {
bool SetText(std::string& field, const std::string& value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

bool BKApplyItemField(BKItem& item, int field, const BKFieldValue& value) {
  switch (field) {
    case BKF_TARGET:
      if ((item.m_bSearchTaisyo != 0) == value.m_bFlag) return false;
      item.m_bSearchTaisyo = value.m_bFlag ? 1 : 0;
      return true;
    case BKF_TITLE:
      return SetText(item.m_strTitle, value.m_strText);
    case BKF_URL:
      return SetText(item.m_strURL, value.m_strText);
    case BKF_COMMENT:
      return SetText(item.m_strComment, value.m_strText);
    default:
      return false;
  }
}
