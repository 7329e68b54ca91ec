/*
 * Runs the survey engine over a feed that holds a single URL. OpenSurveySession must come before a
 * probe; each probe then uses the same engine with a fresh feed and returns the result that
 * ItemDone stored in it.
 */
#include "support/test_probe.h"

#include <vector>

#include "survey/log.h"
#include "survey/survey_engine.h"

namespace {

// One URL, then no more.
class OneUrlFeed : public BKSurveyFeed {
 public:
  explicit OneUrlFeed(std::string url) : m_strUrl(std::move(url)) {}
  bool NextItems(std::vector<BKSurveyItem>& items) override {
    if (m_bGiven) return false;
    m_bGiven = true;
    items.push_back({m_strUrl, true, {}});
    return true;
  }
  bool ItemDone(long, const BKProbeResult* result) override {
    // Without a result the default one stays in place.
    if (result) m_result = *result;
    return true;
  }
  BKProbeResult m_result;

 private:
  std::string m_strUrl;
  bool m_bGiven = false;
};

}  // namespace

BKTestProbe::BKTestProbe(BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt)
    : m_progress(progress), m_log(log), m_pPrompt(prompt) {}

BKTestProbe::~BKTestProbe() { CloseSurveySession(); }

bool BKTestProbe::OpenSurveySession(const std::string& logPath) {
  // A log that cannot be opened does not stop the session; only its start lines are left out.
  if (m_log.OpenLog(logPath)) m_log.WriteLogStart();
  m_pEngine = std::make_unique<BKSurveyEngine>(m_progress, m_log, m_pPrompt);
  return m_pEngine->Open();
}

bool BKTestProbe::ProbeUrl(const std::string& url, std::string& text) {
  const BKProbeResult result = ProbeWith(url, BKSurveyOptions{});
  text = result.m_strText;
  return result.m_bOk;
}

BKProbeResult BKTestProbe::ProbeWith(const std::string& url, const BKSurveyOptions& given) {
  if (!m_pEngine) return BKProbeResult(false, "no session");
  BKSurveyOptions options = given;
  options.m_nConnections = 1;
  OneUrlFeed feed(url);
  m_pEngine->Run(feed, options);
  return feed.m_result;
}

void BKTestProbe::CloseSurveySession() {
  // Makes a second call harmless, as when the destructor follows an explicit close. The engine
  // goes before the log because it was given a reference to it.
  if (!m_pEngine) return;
  m_pEngine->Close();
  m_pEngine.reset();
  m_log.WriteLogEnd();
  m_log.CloseLog();
}
