#pragma once
// The survey engine's side on the thread that runs the survey: it takes the
// worker's events from the mailbox and does everything the user sees, in the
// order the worker saw it: the feed's calls (folder listing, item writes),
// the progress model (status lines, waiting ticks at least every 100 ms), the
// credentials prompt (one at a time) and the log. A cancel of the progress
// model goes on to the worker within a tick, also while the worker waits.

#include <string>
#include <unordered_map>
#include <vector>

#include "survey/log.h"
#include "survey/survey_mailbox.h"

class BKProgress;
class BKCredentialsPrompt;
class BKSurveyFeed;

class BKSurveyDispatcher {
 public:
  BKSurveyDispatcher(BKSurveyMailbox& mailbox, BKProgress& progress, BKLog& log,
                     BKCredentialsPrompt* prompt)
      : m_mailbox(mailbox), m_progress(progress), m_log(log), m_pPrompt(prompt) {}

  // Until the worker says it has opened the session; false when it could not.
  bool AwaitOpened();
  // One run with the feed, until the worker says it ended; false when a
  // cancel cut it short.
  bool Run(BKSurveyFeed& feed, const BKSurveyOptions& options);
  // Until the worker says it has closed the session.
  void AwaitClosed();

 private:
  // The dispatcher's view of an item in progress.
  struct ItemView {
    std::string m_strDisplay;  // the URL as shown
    std::vector<BKLogEntry> m_vecLog;
  };

  // Handles events until one of `kind` came (its event in *last when given).
  void PumpUntil(BKEngineEvent::Kind kind, BKEngineEvent* last);
  void ForwardCancel();
  void Handle(BKEngineEvent& event);
  void ShowStatus(const BKEngineEvent& event);
  void AskPrompt(const BKEngineEvent& event);
  void ItemDone(BKEngineEvent& event);
  void GiveItems();

  BKSurveyMailbox& m_mailbox;
  BKProgress& m_progress;
  BKLog& m_log;
  BKCredentialsPrompt* m_pPrompt;
  // The run in hand.
  BKSurveyFeed* m_pFeed = nullptr;
  bool m_bLockstep = false;
  std::unordered_map<long, ItemView> m_views;
  long m_nNextIndex = 0;
  bool m_bStopped = false;  // the feed said no more
  bool m_bCancelSent = false;
  std::vector<BKEngineEvent> m_vecLeft;  // taken from the mailbox, not yet handled
};
