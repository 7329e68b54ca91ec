#pragma once
// Asks one web server when a page last changed (HTTP HEAD, Last-Modified).
// BKProbeItem holds what a probe does with the answers, as a short sequence
// of steps; the survey engine (survey/survey_engine.h) runs many of them side
// by side.

#include <string>

#include "survey/probe_io.h"
#include "survey/probe_result.h"

// Send and receive time-out of one request. Tests may lower it.
extern long g_nSurveyTimeoutMs;
constexpr long BK_SURVEY_TIMEOUT_MS = 30000;

// How the front end asks for credentials after a 401. Without one, a 401 counts
// as a refused password. Called on the thread that runs the survey; it blocks
// that thread (other probes go on meanwhile), so it must give up and return
// false soon after the run's progress model is cancelled: a stop must not
// wait for the user.
class BKCredentialsPrompt {
 public:
  virtual ~BKCredentialsPrompt() = default;
  // True when the user entered credentials and asked to try again. url is
  // shown without its user-info.
  virtual bool AskCredentials(const std::string& url, std::string& user, std::string& password) = 0;
};

// The probe of one item's URL: a HEAD, after a 401 the prompt and one resend
// with the credentials, after 301/302/303 one GET to the new location (its
// body never read), then Last-Modified or the status's error text. The
// options for today's web (io.Options()) add https, more hops, a GET when
// HEAD is refused, waiting on Retry-After, and an ETag or body hash in place
// of a missing date. known: the item's stored ETag and date (an unchanged
// ETag spares the body when texts are compared; KeepText fetches the text of
// a page whose date moved on).
BKProbeTask BKProbeItem(BKProbeIo& io, std::string url, BKProbeKnown known = {});

// True when the probe refused url only because it is https and the Https
// option was off: the survey's end counts these.
bool BKRefusedAsHttps(const std::string& url, const BKProbeResult& result);
