/*
 * Sorts a class list or an id into a noise kind by splitting it into lower-case words and looking
 * them up in two fixed tables. Both entry points share the splitter and the lookup, and differ in
 * which words they count. Nothing is kept between calls, and a value without letters gives none.
 */
#include "survey/page_noise.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Entries must be lower-case letters only, since Words() yields nothing else; matching is exact,
// so a plural needs its own entry.
constexpr std::string_view kChrome[] = {
    "breadcrumb", "breadcrumbs", "footer",  "header",  "masthead", "menu", "menubar", "nav",
    "navbar",     "navigation",  "sidebar", "sidenav", "skip",     "toc",  "toolbar", "topbar",
};

constexpr std::string_view kChanging[] = {
    "ad",
    "ads",
    "adsense",
    "adslot",
    "adv",
    "advert",
    "adverts",
    "advertisement",
    "advertising",
    "banner",
    "comment",
    "comments",
    "consent",
    "cookie",
    "cookies",
    "disqus",
    "gdpr",
    "mostread",
    "newsletter",
    "outbrain",
    "popular",
    "popup",
    "promo",
    "promos",
    "promoted",
    "promotion",
    "ranking",
    "rankings",
    "recommend",
    "recommendation",
    "recommendations",
    "recommended",
    "related",
    "share",
    "sharing",
    "social",
    "sponsor",
    "sponsored",
    "sponsors",
    "subscribe",
    "taboola",
    "trending",
};

bool Contains(const std::string_view* begin, const std::string_view* end, std::string_view word) {
  return std::find(begin, end, word) != end;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

std::vector<std::string> Words(std::string_view value) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const bool letter = IsLower(c) || IsUpper(c);
    const bool camel = IsUpper(c) && i > 0 && IsLower(value[i - 1]);
    // Runs of separators add no empty words. "NAVBar" stays "navbar", as a capital splits only
    // after a lower-case letter.
    if ((!letter || camel) && !words.back().empty()) words.emplace_back();
    if (letter) words.back() += static_cast<char>(c | 0x20);
  }
  // Left empty by an empty value or a trailing separator.
  if (words.back().empty()) words.pop_back();
  return words;
}

BKNoiseKind KindOfWord(const std::string& word) {
  if (Contains(std::begin(kChanging), std::end(kChanging), word)) return BKNoiseKind::changing;
  if (Contains(std::begin(kChrome), std::end(kChrome), word)) return BKNoiseKind::chrome;
  return BKNoiseKind::none;
}

}  // namespace

BKNoiseKind BKNoiseKindOf(std::string_view classes) {
  BKNoiseKind kind = BKNoiseKind::none;
  // std::max relies on the enum's order: none, chrome, changing.
  for (const std::string& word : Words(classes)) kind = std::max(kind, KindOfWord(word));
  return kind;
}

BKNoiseKind BKNoiseKindOfId(std::string_view id) {
  const std::vector<std::string> words = Words(id);
  // Numbers are not words: "post-12-comments" has two and gives changing, while "main-nav-menu"
  // has three and gives none, from "main".
  if (words.size() >= 3) return KindOfWord(words.front());
  BKNoiseKind kind = BKNoiseKind::none;
  for (const std::string& word : words) kind = std::max(kind, KindOfWord(word));
  return kind;
}
