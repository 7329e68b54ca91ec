#pragma once
// Letter case of ASCII only. Keys, tags, header names and file extensions are
// ASCII; folding a UTF-8 text byte-wise this way never touches a Japanese
// character, and no locale can change the answer.

#include <algorithm>
#include <string_view>

inline char BKLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool BKEqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return BKLowerAscii(x) == BKLowerAscii(y);
         });
}

inline bool BKStartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && BKEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

inline bool BKEndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         BKEqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Position of the first occurrence of token in text, letter case not counting;
// npos when there is none.
inline size_t BKFindNoCase(std::string_view text, std::string_view token) {
  auto it = std::search(text.begin(), text.end(), token.begin(), token.end(),
                        [](char x, char y) { return BKLowerAscii(x) == BKLowerAscii(y); });
  return it == text.end() && !token.empty() ? std::string_view::npos
                                            : static_cast<size_t>(it - text.begin());
}
