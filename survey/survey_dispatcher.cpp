#include "survey/survey_dispatcher.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "survey/internet_session.h"
#include "survey/probe.h"
#include "survey/progress.h"
#include "survey/survey_engine.h"
#include "survey/url_display.h"

namespace {

// A front end may process its input only inside observer calls; a cancel is
// seen at least this often, too.
constexpr auto kWaitingTick = std::chrono::milliseconds(100);

}  // namespace

bool BKSurveyDispatcher::AwaitOpened() {
  BKEngineEvent opened;
  PumpUntil(BKEngineEvent::Kind::opened, &opened);
  return opened.m_bOk;
}

bool BKSurveyDispatcher::Run(BKSurveyFeed& feed, const BKSurveyOptions& options) {
  m_pFeed = &feed;
  m_bLockstep = std::max(1, options.m_nConnections) == 1;
  m_views.clear();
  m_nNextIndex = 0;
  m_bStopped = false;
  m_bCancelSent = false;
  m_mailbox.StartRun(options);
  BKEngineEvent ended;
  PumpUntil(BKEngineEvent::Kind::runEnded, &ended);
  // Items cut short by a cancel: what they did still goes to the log, in list order.
  std::map<long, ItemView> left(std::make_move_iterator(m_views.begin()),
                                std::make_move_iterator(m_views.end()));
  for (auto& [index, view] : left) m_log.WriteLogLines(view.m_vecLog);
  m_views.clear();
  m_pFeed = nullptr;
  return ended.m_bOk;
}

void BKSurveyDispatcher::AwaitClosed() {
  m_mailbox.Close();
  PumpUntil(BKEngineEvent::Kind::closed, nullptr);
}

void BKSurveyDispatcher::PumpUntil(BKEngineEvent::Kind kind, BKEngineEvent* last) {
  using Clock = BKSurveyMailbox::Clock;
  Clock::time_point tick = Clock::now() + kWaitingTick;
  std::vector<BKEngineEvent> events = std::move(m_vecLeft);
  m_vecLeft.clear();
  for (bool first = true;; first = false) {
    ForwardCancel();
    if (!first || events.empty()) m_mailbox.Wait(events, tick);
    for (auto it = events.begin(); it != events.end(); ++it) {
      if (it->m_kind == kind) {
        if (last) *last = std::move(*it);
        // What came after it belongs to the next phase.
        m_vecLeft.assign(std::make_move_iterator(it + 1), std::make_move_iterator(events.end()));
        return;
      }
      Handle(*it);
    }
    events.clear();
    if (Clock::now() >= tick) {
      if (m_pFeed) m_progress.NotifyWaiting();
      tick = Clock::now() + kWaitingTick;
    }
  }
}

// A cancel set by a button or a signal handler ends the run at once.
void BKSurveyDispatcher::ForwardCancel() {
  if (m_pFeed && !m_bCancelSent && m_progress.IsCancelled()) {
    m_bCancelSent = true;
    m_mailbox.Cancel();
  }
}

void BKSurveyDispatcher::Handle(BKEngineEvent& event) {
  switch (event.m_kind) {
    case BKEngineEvent::Kind::status: ShowStatus(event); break;
    case BKEngineEvent::Kind::prompt: AskPrompt(event); break;
    case BKEngineEvent::Kind::done: ItemDone(event); break;
    case BKEngineEvent::Kind::needItems: GiveItems(); break;
    case BKEngineEvent::Kind::opened:
    case BKEngineEvent::Kind::runEnded:
    case BKEngineEvent::Kind::closed: break;
  }
}

void BKSurveyDispatcher::ShowStatus(const BKEngineEvent& event) {
  auto it = m_views.find(event.m_nItem);
  if (it == m_views.end()) {
    BKShowStatus(m_progress, m_log, m_progress.m_strStatusPrefix, event.m_code, event.m_strText,
                 nullptr);
    return;
  }
  m_progress.m_strStatusPrefix = it->second.m_strDisplay;
  BKShowStatus(m_progress, m_log, it->second.m_strDisplay, event.m_code, event.m_strText,
               &it->second.m_vecLog);
}

void BKSurveyDispatcher::AskPrompt(const BKEngineEvent& event) {
  std::optional<BKCredentials> given;
  // After a cancel the answer is no: the worker drops the item anyway.
  if (m_pPrompt && !m_progress.IsCancelled()) {
    std::string user, password;
    if (m_pPrompt->AskCredentials(event.m_strText, user, password)) {
      given.emplace(std::move(user), std::move(password));
    }
    // What a moved-from short string may still hold.
    BKCredentials wipe(std::move(user), std::move(password));
  }
  // A prompt that gave up on a cancel: the cancel goes first, so that the
  // worker never takes the "no" for a refused password and writes it.
  ForwardCancel();
  m_mailbox.Answer(event.m_nItem, std::move(given));
}

void BKSurveyDispatcher::ItemDone(BKEngineEvent& event) {
  auto it = m_views.find(event.m_nItem);
  if (it != m_views.end()) {
    // The probe's lines together, now that it has ended.
    m_log.WriteLogLines(it->second.m_vecLog);
    m_views.erase(it);
  }
  const bool goOn = m_pFeed->ItemDone(event.m_nItem, event.m_bProbed ? &event.m_result : nullptr);
  m_bStopped = m_bStopped || !goOn;
  // Only one item after another waits for the hand-over.
  if (m_bLockstep || !goOn) m_mailbox.Ack(goOn);
}

void BKSurveyDispatcher::GiveItems() {
  std::vector<BKSurveyItem> items;
  // After a cancel no further folder is read.
  const bool more = !m_bStopped && !m_progress.IsCancelled() && m_pFeed->NextItems(items);
  for (const BKSurveyItem& item : items) {
    if (item.m_bProbe) m_views[m_nNextIndex].m_strDisplay = BKUrlForDisplay(item.m_strUrl);
    ++m_nNextIndex;
  }
  m_mailbox.GiveItems(std::move(items), !more);
}
