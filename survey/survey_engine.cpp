/*
 * Runs the survey worker on its own thread while the calling thread handles its events through the
 * dispatcher; the order is Open, any number of Run calls, then Close.
 */
#include "survey/survey_engine.h"

#include "survey/survey_worker.h"

BKSurveyEngine::BKSurveyEngine(BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt)
    : m_dispatcher(m_mailbox, progress, log, prompt), m_bPrompt(prompt != nullptr) {}

// The worker is stopped and joined by m_worker's own destructor.
BKSurveyEngine::~BKSurveyEngine() = default;

bool BKSurveyEngine::Open() {
  // Until Close, a repeated Open returns the first result, even a failure, without starting
  // another thread.
  if (m_worker.joinable()) return m_bOpen;
  m_worker = std::jthread(BKRunSurveyWorker, std::ref(m_mailbox), m_bPrompt);
  m_bOpen = m_dispatcher.AwaitOpened();
  return m_bOpen;
}

bool BKSurveyEngine::Run(BKSurveyFeed& feed, const BKSurveyOptions& options) {
  if (!m_bOpen) return true;
  return m_dispatcher.Run(feed, options);
}

void BKSurveyEngine::Close() {
  if (!m_worker.joinable()) return;
  m_dispatcher.AwaitClosed();
  m_worker.join();
  m_bOpen = false;
}
