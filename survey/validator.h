#pragma once
// Telling that a page without a usable Last-Modified changed: its ETag, or
// else a hash of its body, compared with what the previous survey stored.

#include <string>

#include "store/item.h"

enum class BKValidatorKind { etag, bodyHash };

struct BKValidator {
  BKValidatorKind m_kind = BKValidatorKind::etag;
  std::string m_strValue;
};

// Stores the validator in the item. When the item held one of the same kind
// and it differs, the page changed since: LAST_UPDATE becomes surveyTime and
// the result is true. The first time only records it.
bool BKApplyValidator(BKItem& item, const BKValidator& validator, const BKDateTime& surveyTime);
