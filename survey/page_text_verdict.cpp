/*
 * Compares a page's stored validators with freshly fetched ones as plain strings, returning the
 * verdict together with the set to store next.
 */
#include "survey/page_text_verdict.h"

namespace {

std::string Version(const std::string& fingerprint) {
  const size_t colon = fingerprint.find(':');
  return colon == std::string::npos ? std::string() : fingerprint.substr(0, colon);
}

// An empty stored value leaves nothing to compare with, so a first value never counts as a change.
bool Differs(const std::string& stored, const std::string& fresh) {
  return !stored.empty() && stored != fresh;
}

}  // namespace

bool BKETagUnchanged(const std::string& stored, const std::string& fresh) {
  return !fresh.empty() && fresh == stored;
}

BKBodyVerdict BKJudgeBody(const BKBodyValidators& stored, const std::string& freshETag,
                          const std::string& byteHash, const BKPageText* page) {
  BKBodyVerdict verdict;
  verdict.m_store.m_strETag = freshETag.empty() ? stored.m_strETag : freshETag;
  verdict.m_store.m_strHash = byteHash;
  if (page && page->m_status == BKPageTextStatus::text) {
    const std::string& fresh = page->m_strFingerprint;
    verdict.m_store.m_strText = fresh;
    // Stored "1:aa" against fresh "2:bb" is no change; against "1:bb" it is one.
    verdict.m_bChanged =
        Version(stored.m_strText) == Version(fresh) && Differs(stored.m_strText, fresh);
  } else if (!freshETag.empty()) {
    // Without usable text m_store.m_strText stays empty, so the next usable text only records.
    verdict.m_bChanged = Differs(stored.m_strETag, freshETag);
  } else {
    verdict.m_bChanged = Differs(stored.m_strHash, byteHash);
  }
  return verdict;
}
