#include "survey/http_headers.h"

#include <curl/curl.h>

#include "store/ascii_case.h"

namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Calls visit(name, value) for every "Name: value" line until it returns true.
template <typename Visit>
bool ForEachHeader(const std::string& raw, Visit visit) {
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find("\r\n", start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    size_t colon = line.find(':');
    if (colon != std::string::npos && colon > 0 &&
        visit(line.substr(0, colon), Trim(line.substr(colon + 1)))) {
      return true;
    }
    start = end + 2;
  }
  return false;
}

}  // namespace

bool BKFindHeader(const std::string& raw, const std::string& name, std::string& value) {
  // By name, not by searching for "Location: " anywhere: a Content-Location
  // header before the Location header must not be taken for it.
  return ForEachHeader(raw, [&](const std::string& n, const std::string& v) {
    if (!BKEqualsNoCase(n, name)) return false;
    value = v;
    return true;
  });
}

long BKAuthScheme(const std::string& raw) {
  bool digest = ForEachHeader(raw, [](const std::string& n, const std::string& v) {
    return BKEqualsNoCase(n, "WWW-Authenticate") && BKStartsWithNoCase(v, "Digest");
  });
  return digest ? static_cast<long>(CURLAUTH_DIGEST) : static_cast<long>(CURLAUTH_BASIC);
}
