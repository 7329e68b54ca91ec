#pragma once
// One probe at a time through the survey engine, for tests that look at a
// single URL's requests and answers on the wire: the session stays open
// between probes, so connections are kept from one to the next.

#include <memory>
#include <string>

#include "survey/probe.h"
#include "survey/survey_options.h"

class BKProgress;
class BKLog;
class BKSurveyEngine;

class BKTestProbe {
 public:
  BKTestProbe(BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt);
  ~BKTestProbe();

  // Opens the log (writing its start lines), opens the session.
  bool OpenSurveySession(const std::string& logPath);
  // True with the Last-Modified text as sent, or false with an error text.
  bool ProbeUrl(const std::string& url, std::string& text);
  // The same with the options given (ProbeUrl takes the defaults).
  BKProbeResult ProbeWith(const std::string& url, const BKSurveyOptions& options);
  // Closes the session, ends and closes the log.
  void CloseSurveySession();

 private:
  BKProgress& m_progress;
  BKLog& m_log;
  BKCredentialsPrompt* m_pPrompt;
  std::unique_ptr<BKSurveyEngine> m_pEngine;
};
