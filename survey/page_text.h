#pragma once
// What a person reads on an HTML page, as one normalised text, and its
// fingerprint: a page without a date counts as changed when this text
// changes, not when its bytes do (tokens, nonces, session ids and
// cache-busting queries live in attributes; clocks, ads and "related" boxes
// are cut by the rules below).
//
// The text: the title on the first line, then one line per block of the
// content (paragraph, heading, list item, table row...), without script,
// style, template, noscript, comments or attributes, entities decoded, white
// space collapsed, dates and times masked.

#include <string>
#include <string_view>

#include "survey/time_mask.h"

// Names the normalisation below; a fingerprint of another version is never
// compared, only replaced, so that changing the rules dates no page.
constexpr const char* BK_PAGE_TEXT_VERSION = "1";
// Content weighing less than this is no usable text (a script-built page, a
// stub): the caller keeps the byte hash. Weighed in UTF-8 bytes of letters
// and digits, so that a Japanese sentence (three bytes a character) weighs
// about what the same sentence in English does: 100 is some 15 English words
// or 35 Japanese characters.
constexpr int BK_PAGE_TEXT_MIN_WEIGHT = 100;

// The noise rules; each on by default, each switched off alone by the
// benchmark. A block that holds more than half of the text it is part of is
// never skipped, whatever it is called (a wrapper with class "has-sidebar").
struct BKPageTextRules {
  // Only <main> or role="main" (else the one top-level <article>) when the
  // page has one with usable text; the title is always taken.
  bool m_bMainContent = true;
  // nav, aside, the roles navigation, banner, contentinfo, complementary
  // and search; outside main, article and section also header, footer and
  // class or id words such as header, menu, sidebar (page_noise.h).
  bool m_bSkipChrome = true;
  // Blocks whose class or id says ad, sponsor, promo, related, share,
  // comment, cookie, newsletter and the like (page_noise.h), anywhere.
  bool m_bSkipChanging = true;
  BKTimeMaskRules m_times;
};

enum class BKPageTextStatus {
  text,        // m_strText and m_strFingerprint are set
  notHtml,     // not an HTML page, or no document came out of it
  littleText,  // HTML with almost no text
};

struct BKPageText {
  BKPageTextStatus m_status = BKPageTextStatus::notHtml;
  std::string m_strText;         // lines, each ending in "\n"
  std::string m_strFingerprint;  // BK_PAGE_TEXT_VERSION ":" and the SHA-256 of m_strText in hex
};

// Reads body (the page's bytes as sent, possibly cut short) with the
// response's Content-Type header value (may be empty).
BKPageText BKReadPageText(std::string_view body, std::string_view contentType,
                          const BKPageTextRules& rules = {});
