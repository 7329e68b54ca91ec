#pragma once
// Asks one web server when a page last changed (HTTP HEAD, Last-Modified),
// within the survey session that all probes of one run share.

#include <memory>
#include <string>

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

class CBKProbe {
 public:
  CBKProbe(BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt);
  ~CBKProbe();

  // Opens the log (writing its start lines), opens the session.
  bool OpenSurveySession(const std::string& logPath);
  // True with the Last-Modified text as sent, or false with an error text.
  bool ProbeUrl(const std::string& url, std::string& text);
  // Closes the session, ends and closes the log.
  void CloseSurveySession();

 private:
  BKProgress& m_progress;
  BKLog& m_log;
  BKCredentialsPrompt* m_pPrompt;
  std::unique_ptr<CBKInternetSession> m_pSession;
};
