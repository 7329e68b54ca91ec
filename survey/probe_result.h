#pragma once
// What one probe found out: the Last-Modified text as sent, or an error text;
// or, for a page without a usable date when ChangeWithoutDate is on, a
// validator to compare (m_bOk with an empty text); with CompareText, the
// validators of a fetched body and the page's text.

#include <optional>
#include <string>
#include <utility>

#include "store/datetime.h"
#include "survey/page_text.h"
#include "survey/validator.h"

// What the survey knows of an item before its probe, as the item file holds
// it: an unchanged ETag spares the body, a newer date may fetch the text.
struct BKProbeKnown {
  std::string m_strETag;      // VALIDATOR_ETAG
  BKDateTime m_stLastUpdate;  // LAST_UPDATE
};

struct BKProbeResult {
  BKProbeResult() = default;
  BKProbeResult(bool ok, std::string text) : m_bOk(ok), m_strText(std::move(text)) {}

  bool m_bOk = false;
  std::string m_strText;
  bool m_bValidator = false;
  BKValidator m_validator;
  // CompareText fetched the body of a page without a date: judged with
  // BKJudgeBody (the response's ETag, may be empty; the bytes' hash; m_page).
  bool m_bBody = false;
  std::string m_strETag;
  std::string m_strBodyHash;
  // The page's text when it was read (CompareText, or KeepText for a page
  // whose date moved on): what the text cache keeps.
  std::optional<BKPageText> m_page;
};
