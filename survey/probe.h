#pragma once
// Asks one web server when a page last changed (HTTP HEAD, Last-Modified).
// BKProbeItem holds what a probe does with the answers; the survey engine
// runs many of them side by side within the session all probes of a run
// share. CBKProbe asks about one URL at a time with it.

#include <memory>
#include <string>

#include "survey/probe_io.h"
#include "survey/survey_options.h"

class BKProgress;
class BKLog;
class CBKInternetSession;

// Send and receive time-out of one request. Tests may lower it.
extern long g_nSurveyTimeoutMs;
constexpr long BK_SURVEY_TIMEOUT_MS = 30000;

// How the front end asks for credentials after a 401. Without one, a 401 counts
// as a refused password.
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
// of a missing date.
BKProbeTask BKProbeItem(BKProbeIo& io, std::string url);

// True when the probe refused url only because it is https and the Https
// option was off: the survey's end counts these.
bool BKRefusedAsHttps(const std::string& url, const BKProbeResult& result);

class CBKProbe {
 public:
  CBKProbe(BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt);
  ~CBKProbe();

  // Opens the log (writing its start lines), opens the session.
  bool OpenSurveySession(const std::string& logPath);
  // One probe on its own: true with the Last-Modified text as sent, or false
  // with an error text. Connections kept from earlier probes serve it.
  bool ProbeUrl(const std::string& url, std::string& text);
  // The same with the options given (ProbeUrl takes the defaults).
  BKProbeResult ProbeWith(const std::string& url, const BKSurveyOptions& options);
  // Closes the session, ends and closes the log.
  void CloseSurveySession();

  // The open session, for the engine; null when none.
  CBKInternetSession* Session() const { return m_pSession.get(); }

 private:
  BKProgress& m_progress;
  BKLog& m_log;
  BKCredentialsPrompt* m_pPrompt;
  std::unique_ptr<CBKInternetSession> m_pSession;
};
