/*
 * Checks the URLs a probe may ask and walks its redirections. A Location header is turned into an
 * absolute URL, passed through the same check as a first URL, and compared with the URLs already
 * visited before it counts as a hop. A limit of one hop selects the stricter behaviour: absolute
 * locations only, no 307 or 308, no loop check.
 */
#include "survey/redirect.h"
#include "app/c_handle.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "store/ascii_case.h"
#include "survey/http_headers.h"

namespace {

const char* const kNoLocation = "Error: Site redirects with no new location";
const char* const kBadLocation = "Error: the redirected URL could not be parsed.";
const char* const kNotHttpLocation =
    "Error: the redirected URL does not reference a HTTP resource.";
const char* const kLoop = "Error: the site redirects in a loop.";
const char* const kTooMany = "Error: too many redirections (more than ";

using UrlHandle = BKCHandle<CURLU, curl_url_cleanup>;

// libcurl allocates the text, so it is copied and freed here; a part that cannot be read comes
// back empty.
std::string Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
  std::string out = text ? text : "";
  curl_free(text);
  return out;
}

}  // namespace

BKUrlCheck BKRequestUrlFor(const std::string& text, bool bHttps, std::string& requestUrl) {
  BKUrlCheck check = BKRequestUrl(text, requestUrl);
  if (check != BKUrlCheck::notHttp || !bHttps) return check;
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(),
                           CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK) {
    return BKUrlCheck::notUrl;
  }
  if (!BKEqualsNoCase(Part(url.get(), CURLUPART_SCHEME), "https")) return BKUrlCheck::notHttp;
  // The same clean-up as an http URL gets; only the scheme differs (a port
  // given in the text stays, none means the scheme's own).
  curl_url_set(url.get(), CURLUPART_SCHEME, "http", 0);
  std::string asHttp;
  if (BKRequestUrl(Part(url.get(), CURLUPART_URL), asHttp) != BKUrlCheck::http) {
    return BKUrlCheck::notUrl;
  }
  // The cleaned URL is parsed afresh to put https back; requestUrl then holds the https form, not
  // the http one used for the clean-up.
  UrlHandle clean(curl_url());
  if (!clean || curl_url_set(clean.get(), CURLUPART_URL, asHttp.c_str(), 0) != CURLUE_OK ||
      curl_url_set(clean.get(), CURLUPART_SCHEME, "https", 0) != CURLUE_OK) {
    return BKUrlCheck::notUrl;
  }
  requestUrl = Part(clean.get(), CURLUPART_URL);
  return requestUrl.empty() ? BKUrlCheck::notUrl : BKUrlCheck::http;
}

BKUrlCheck BKResolveLocation(const std::string& base, const std::string& location, bool bRelative,
                             bool bHttps, std::string& next) {
  if (!bRelative) return BKRequestUrlFor(location, bHttps, next);
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) {
    return BKUrlCheck::notUrl;
  }
  // Setting a URL on a handle that holds one resolves a relative one against it.
  std::string blanks;
  for (char c : location) blanks += c == ' ' ? std::string("%20") : std::string(1, c);
  if (curl_url_set(url.get(), CURLUPART_URL, blanks.c_str(),
                   CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK) {
    return BKUrlCheck::notUrl;
  }
  return BKRequestUrlFor(Part(url.get(), CURLUPART_URL), bHttps, next);
}

// A configured limit of zero or less still allows one hop. The first URL counts as visited, so
// m_vecVisited is never empty and a redirect back to the start is found as a loop.
BKRedirects::BKRedirects(const BKSurveyOptions& options, const std::string& firstUrl)
    : m_bHttps(options.m_bHttps), m_nMaxHops(std::max(options.m_nRedirects, 1)) {
  m_vecVisited.push_back(firstUrl);
}

bool BKRedirects::IsRedirect(long status) const {
  if (status == 301 || status == 302 || status == 303) return true;
  return m_nMaxHops > 1 && (status == 307 || status == 308);
}

std::string BKRedirects::TooManyText(long status) const {
  // With a limit of 5, the text appears only for a redirect status that arrives after five
  // successful calls of Next.
  if (m_nMaxHops <= 1 || !IsRedirect(status) || MayFollow()) return {};
  return kTooMany + std::to_string(m_nMaxHops) + ").";
}

bool BKRedirects::Next(const std::string& rawHeaders, std::string& nextUrl,
                       std::string& errorText) {
  std::string location;
  if (!BKFindHeader(rawHeaders, "Location", location)) {
    errorText = kNoLocation;
    return false;
  }
  // The last visited URL is the one that answered, hence the base for a relative Location.
  switch (BKResolveLocation(m_vecVisited.back(), location, m_nMaxHops > 1, m_bHttps, nextUrl)) {
    case BKUrlCheck::notUrl: errorText = kBadLocation; return false;
    case BKUrlCheck::notHttp: errorText = kNotHttpLocation; return false;
    case BKUrlCheck::http: break;
  }
  // One hop may lead back to the same page (the classic survey asks it again).
  if (m_nMaxHops > 1 &&
      std::find(m_vecVisited.begin(), m_vecVisited.end(), nextUrl) != m_vecVisited.end()) {
    errorText = kLoop;
    return false;
  }
  // Reached only by an accepted hop, so a failed one leaves the list and the count unchanged.
  m_vecVisited.push_back(nextUrl);
  ++m_nHops;
  return true;
}
