#pragma once
// Where a survey may go: the URLs it asks, and the redirections it follows.
// With the default options this is the classic rule: http only, one hop,
// 301/302/303, an absolute Location.

#include <string>
#include <vector>

#include "survey/survey_options.h"
#include "survey/url_request.h"

// As BKRequestUrl, with https taken as well when bHttps.
BKUrlCheck BKRequestUrlFor(const std::string& text, bool bHttps, std::string& requestUrl);

// A Location value made into the next request URL. With bRelative a relative
// value is resolved against base (the URL that answered); without it only an
// absolute URL is one.
BKUrlCheck BKResolveLocation(const std::string& base, const std::string& location, bool bRelative,
                             bool bHttps, std::string& next);

// The hops of one probe, from its first URL on.
class BKRedirects {
 public:
  BKRedirects(const BKSurveyOptions& options, const std::string& firstUrl);

  // A status that names another place (307 and 308 only when more than one
  // hop is allowed).
  bool IsRedirect(long status) const;
  // A redirect status after the last hop allowed: the text for it when more
  // than one hop was allowed, else empty (the status goes on to the usual
  // rules, as with one hop).
  std::string TooManyText(long status) const;
  bool MayFollow() const { return m_nHops < m_nMaxHops; }
  // Takes the Location of the response headers at the current URL; true with
  // the next request URL, false with the error text.
  bool Next(const std::string& rawHeaders, std::string& nextUrl, std::string& errorText);
  int Hops() const { return m_nHops; }

 private:
  bool m_bHttps;
  int m_nMaxHops;
  int m_nHops = 0;
  std::vector<std::string> m_vecVisited;  // every URL asked so far, the current one last
};
