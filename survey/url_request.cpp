#include "survey/url_request.h"
#include "app/c_handle.h"

#include <curl/curl.h>
#include <locale.h>

#include <algorithm>
#include <memory>

#include "store/ascii_case.h"

namespace {

using UrlHandle = BKCHandle<CURLU, curl_url_cleanup>;

// libcurl reads a host name in the encoding of the calling thread's locale,
// and a terminal program runs in the "C" locale: convert under a UTF-8
// locale of this thread only, leaving the process locale alone.
class Utf8ThreadLocale {
 public:
  Utf8ThreadLocale() : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (m_locale) m_previous = uselocale(m_locale);
  }
  ~Utf8ThreadLocale() {
    if (!m_locale) return;
    uselocale(m_previous);
    freelocale(m_locale);
  }
  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t m_locale;
  locale_t m_previous = LC_GLOBAL_LOCALE;
};

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Blanks are no URL characters, but bookmarks hold them. libcurl would send
// one in the query as '+', which a server reads as another character.
std::string EncodeBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Take(char* text) {
  std::string out = text ? text : "";
  curl_free(text);
  return out;
}

}  // namespace

bool BKHostToAscii(const std::string& host, std::string& ascii) {
  if (IsAscii(host)) {
    ascii = host;
    return true;
  }
  UrlHandle url(curl_url());
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, ("http://" + host + "/").c_str(), 0) != CURLUE_OK) {
    return false;
  }
  char* converted = nullptr;
  CURLUcode rc;
  {
    Utf8ThreadLocale utf8;
    rc = curl_url_get(url.get(), CURLUPART_HOST, &converted, CURLU_PUNYCODE);
  }
  ascii = Take(converted);
  return rc == CURLUE_OK && !ascii.empty() && IsAscii(ascii);
}

BKUrlCheck BKRequestUrl(const std::string& text, std::string& requestUrl) {
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, EncodeBlanks(text).c_str(),
                           CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK) {
    return BKUrlCheck::notUrl;
  }
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return BKUrlCheck::notUrl;
  if (!BKEqualsNoCase(Take(scheme), "http")) return BKUrlCheck::notHttp;
  curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);

  char* host = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return BKUrlCheck::notUrl;
  std::string asciiHost;
  if (!BKHostToAscii(Take(host), asciiHost) ||
      curl_url_set(url.get(), CURLUPART_HOST, asciiHost.c_str(), 0) != CURLUE_OK) {
    return BKUrlCheck::notUrl;
  }
  char* full = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) return BKUrlCheck::notUrl;
  requestUrl = Take(full);
  return BKUrlCheck::http;
}
