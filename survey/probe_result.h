#pragma once
// What one probe found out: the Last-Modified text as sent, or an error text;
// or, for a page without a usable date when ChangeWithoutDate is on, a
// validator to compare (m_bOk with an empty text).

#include <string>
#include <utility>

#include "survey/validator.h"

struct BKProbeResult {
  BKProbeResult() = default;
  BKProbeResult(bool ok, std::string text) : m_bOk(ok), m_strText(std::move(text)) {}

  bool m_bOk = false;
  std::string m_strText;
  bool m_bValidator = false;
  BKValidator m_validator;
};
