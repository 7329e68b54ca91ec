#include "survey/validator.h"

bool BKApplyValidator(BKItem& item, const BKValidator& validator, const BKDateTime& surveyTime) {
  std::string& stored =
      validator.m_kind == BKValidatorKind::etag ? item.m_strValidatorETag : item.m_strValidatorHash;
  const bool changed = !stored.empty() && stored != validator.m_strValue;
  stored = validator.m_strValue;
  if (changed) item.m_stLastUpdate = surveyTime;
  return changed;
}
