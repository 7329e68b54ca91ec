#include "survey/page_noise.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::string_view kChrome[] = {
    "breadcrumb", "breadcrumbs", "footer",  "header",  "masthead", "menu", "menubar", "nav",
    "navbar",     "navigation",  "sidebar", "sidenav", "skip",     "toc",  "toolbar", "topbar",
};

constexpr std::string_view kChanging[] = {
    "ad",        "ads",           "adsense",     "adslot",    "adv",     "advert",
    "adverts",   "advertisement", "advertising", "banner",    "comment", "comments",
    "consent",   "cookie",        "cookies",     "disqus",    "gdpr",    "newsletter",
    "outbrain",  "popular",       "popup",       "promo",     "promos",  "promoted",
    "promotion", "recommended",   "related",     "share",     "sharing", "social",
    "sponsor",   "sponsored",     "sponsors",    "subscribe", "taboola", "trending",
};

bool Contains(const std::string_view* begin, const std::string_view* end, std::string_view word) {
  return std::find(begin, end, word) != end;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

BKNoiseKind BKNoiseKindOf(std::string_view value) {
  BKNoiseKind kind = BKNoiseKind::none;
  std::string word;
  auto judge = [&] {
    if (word.empty()) return;
    if (Contains(std::begin(kChanging), std::end(kChanging), word)) {
      kind = BKNoiseKind::changing;
    } else if (kind == BKNoiseKind::none &&
               Contains(std::begin(kChrome), std::end(kChrome), word)) {
      kind = BKNoiseKind::chrome;
    }
    word.clear();
  };
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (IsUpper(c) && i > 0 && IsLower(value[i - 1])) judge();
    if (IsLower(c) || IsUpper(c)) {
      word += static_cast<char>(c | 0x20);
    } else {
      judge();
    }
  }
  judge();
  return kind;
}
