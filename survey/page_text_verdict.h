#pragma once
// What a survey concludes from a page without a date once it has fetched
// the body, when page texts are compared: the text fingerprint decides
// where the page has usable text; otherwise the ETag, else the byte hash,
// decide as they do without it. Every validator is stored every time, so
// switching the comparison on or off, or a new normalisation version,
// only records and dates no page.

#include <string>

#include "survey/page_text.h"

// The validators an item keeps for a page without a date.
struct BKBodyValidators {
  std::string m_strETag;  // VALIDATOR_ETAG
  std::string m_strHash;  // VALIDATOR_HASH: SHA-256 of the body's bytes
  std::string m_strText;  // VALIDATOR_TEXT: BKPageText::m_strFingerprint
};

struct BKBodyVerdict {
  BKBodyValidators m_store;  // what the item keeps from now on
  bool m_bChanged = false;   // the page changed since the stored values
};

// True when the page's ETag is the one stored: the page is unchanged and
// its body need not be fetched.
bool BKETagUnchanged(const std::string& stored, const std::string& fresh);

// stored: the item's values before the survey. freshETag: the ETag the
// response sent (may be empty). byteHash: BKBodyHash::Hex() of the body.
// page: BKReadPageText of the same body, or null when texts are not
// compared. A stored text fingerprint counts only when it is of the same
// version as the new one; a page without usable text drops it.
BKBodyVerdict BKJudgeBody(const BKBodyValidators& stored, const std::string& freshETag,
                          const std::string& byteHash, const BKPageText* page);
