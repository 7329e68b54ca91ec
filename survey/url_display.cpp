#include "survey/url_display.h"

namespace {

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// Where the authority starts: after "scheme://" or a leading "//"; npos when
// the text has none.
size_t AuthorityStart(const std::string& url) {
  if (url.rfind("//", 0) == 0) return 2;
  size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return std::string::npos;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(url[i])) return std::string::npos;
  }
  return colon + 3;
}

}  // namespace

std::string BKUrlForDisplay(const std::string& url) {
  size_t start = AuthorityStart(url);
  if (start == std::string::npos) return url;
  // By hand, not through a URL parser: a URL the parser refuses is shown too,
  // and must not show its password either. Browsers also take the last '@'.
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos) end = url.size();
  if (end == start) return url;
  size_t at = url.rfind('@', end - 1);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + url.substr(at + 1);
}
