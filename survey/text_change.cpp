#include "survey/text_change.h"

#include "survey/text_cache.h"

namespace {

// Reading needs no bound: nothing is written.
constexpr uint64_t kReadOnly = UINT64_MAX;

}  // namespace

BKTextChange BKItemTextChange(const std::string& cacheDir, const std::string& url) {
  BKTextChange change;
  BKKeptTexts texts;
  if (!BKTextCache(cacheDir, kReadOnly).Get(url, texts)) return change;
  change.m_strUrl = texts.m_strUrl;
  if (texts.m_strPrevious.empty()) {
    change.m_status = BKTextChangeStatus::oneText;
    return change;
  }
  change.m_status = BKTextChangeStatus::changed;
  change.m_diff = BKDiffTexts(texts.m_strPrevious, texts.m_strLatest);
  return change;
}

bool BKHasTextChange(const std::string& cacheDir, const std::string& url) {
  BKKeptTexts texts;
  return BKTextCache(cacheDir, kReadOnly).Get(url, texts) && !texts.m_strPrevious.empty();
}
