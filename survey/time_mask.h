#pragma once
// Dates, clock times and relative times ("2 hours ago", "14分前") in a
// page's text, replaced by one mark: pages print the time they were served
// or how long ago they were updated, which changes with every fetch.

#include <string>

constexpr const char* BK_TIME_MARK = "[time]";

// What to mask; each a rule the fingerprint benchmark switches off alone.
struct BKTimeMaskRules {
  bool m_bDates = true;     // calendar dates and clock times, English and Japanese forms
  bool m_bRelative = true;  // "2 hours ago", "just now", "14分前", "たった今"
};

// text with every match replaced by BK_TIME_MARK. text is valid UTF-8.
std::string BKMaskTimes(const std::string& text, const BKTimeMaskRules& rules = {});
