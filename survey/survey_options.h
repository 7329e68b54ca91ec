#pragma once
// How a survey talks to servers: the engine's connection counts and the
// options for today's web, from the [Survey] section of the settings file.
// Every option off (the defaults) is the classic survey: http only, one
// redirection, HEAD only, Last-Modified only, no waiting on 429/503.

#include <string>

constexpr const char* BK_SURVEY_SECTION = "Survey";

struct BKSurveyOptions {
  int m_nConnections = 8;         // probes in flight at once (1: one after another)
  int m_nConnectionsPerHost = 2;  // at most this many to one host at once
  bool m_bHttps = false;              // https URLs are surveyed too
  int m_nRedirects = 1;               // hops followed; more than 1 also takes 307/308
  bool m_bGetFallback = false;        // HEAD refused with 405/501: ask with GET
  bool m_bChangeWithoutDate = false;  // no Last-Modified: compare ETag or body hash
  bool m_bRetryAfter = false;         // 429/503 with Retry-After: wait, ask once more
  std::string m_strUserAgent = "Veldrin";

  // Switches on every option for today's web (the window's one switch, the
  // terminal's --modern): Https, Redirects 5 (unless more were asked for),
  // GetFallback, ChangeWithoutDate, RetryAfter.
  void SetModern();
};

// Reads [Survey] from the settings file; absent or unreadable keys keep the
// defaults above, numbers are clamped to a sane range. Modern=true applies
// SetModern() on top of the single keys.
BKSurveyOptions BKLoadSurveyOptions();
