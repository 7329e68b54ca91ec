#pragma once
// What changed in an item's page between the last two texts a survey kept
// (survey/text_cache.h): for `veldrin diff` and the window's dialog.

#include <string>

#include "survey/text_diff.h"

enum class BKTextChangeStatus {
  changed,  // m_diff holds the change
  noText,   // no text kept for the URL
  oneText,  // one text kept: nothing to compare it with yet
};

struct BKTextChange {
  BKTextChangeStatus m_status = BKTextChangeStatus::noText;
  std::string m_strUrl;  // as kept: without user-info
  BKTextDiff m_diff;
};

// cacheDir: BKTextCacheDir(paths) or BKSurveyContext::m_strTextCacheDir;
// url: the item's URL as its file holds it.
BKTextChange BKItemTextChange(const std::string& cacheDir, const std::string& url);
// True when a change can be shown for url (the window's greying).
bool BKHasTextChange(const std::string& cacheDir, const std::string& url);
