#pragma once
// The one meeting point of the survey engine's two threads: the worker
// (survey/survey_worker.h) posts events to the dispatcher on the thread that
// runs the survey (survey/survey_dispatcher.h), and the dispatcher sends work,
// answers and stops back. Everything here is under one mutex, and nothing
// else of the engine is shared: each side keeps its own state and hands
// values over.
//
// The worker sleeps in libcurl's poll; WakeFd() is part of what it polls, and
// every message to the worker makes it readable.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "survey/internet_session.h"
#include "survey/probe_io.h"
#include "survey/probe_result.h"
#include "survey/survey_options.h"

struct BKSurveyItem {
  std::string m_strUrl;
  bool m_bProbe = true;  // false: only counted, in its turn
  BKProbeKnown m_known;  // what the item file held, for the probe
};

// What the worker tells the dispatcher, in the order it happened.
struct BKEngineEvent {
  enum class Kind {
    opened,     // the session is open, or (m_bOk false) could not be
    status,     // a notification of the session
    prompt,     // an item asks for credentials
    done,       // an item ended
    needItems,  // the worker runs short of items
    runEnded,   // every item of the run ended or was cancelled
    closed,     // the session is closed; the worker ends
  };
  Kind m_kind = Kind::status;
  long m_nItem = BK_SESSION_ITEM;
  unsigned long m_code = 0;  // status
  std::string m_strText;     // status: its data; prompt: the URL to show
  bool m_bOk = true;         // opened; runEnded: false when a cancel cut it short
  bool m_bProbed = false;    // done
  BKProbeResult m_result;    // done, when probed
};

// What the dispatcher sent since the worker last looked.
struct BKWorkerInbox {
  std::optional<BKSurveyOptions> m_run;  // a run to start
  std::vector<BKSurveyItem> m_vecItems;
  bool m_bReplied = false;  // an answer to needItems came (maybe no items)
  bool m_bEnded = false;    // the run has no more items
  bool m_bNoMore = false;   // start no new item; those in flight end as usual
  bool m_bCancel = false;   // end the run now; items in flight end as cancelled
  bool m_bClose = false;    // close the session and end
  struct Answer {
    long m_nItem;
    std::optional<BKCredentials> m_credentials;
  };
  std::vector<Answer> m_vecAnswers;
  long m_nAcks = 0;  // items handed over (done events taken)
};

class BKSurveyMailbox {
 public:
  using Clock = std::chrono::steady_clock;

  BKSurveyMailbox();
  ~BKSurveyMailbox();
  BKSurveyMailbox(const BKSurveyMailbox&) = delete;
  BKSurveyMailbox& operator=(const BKSurveyMailbox&) = delete;

  // ---- The worker's side
  void Post(std::vector<BKEngineEvent>& events);  // takes them all
  BKWorkerInbox Take();
  int WakeFd() const { return m_fdWake; }

  // ---- The dispatcher's side
  // Waits until events came or `until`; appends them to events.
  void Wait(std::vector<BKEngineEvent>& events, Clock::time_point until);
  void StartRun(const BKSurveyOptions& options);
  void GiveItems(std::vector<BKSurveyItem> items, bool ended);
  void Answer(long item, std::optional<BKCredentials> credentials);
  void Ack(bool goOn);
  // Cancel ends the run in hand at once; Close also ends the worker.
  void Cancel();
  void Close();

 private:
  void Wake();

  std::mutex m_mutex;
  std::condition_variable m_cvEvents;
  std::vector<BKEngineEvent> m_vecEvents;  // to the dispatcher
  BKWorkerInbox m_inbox;                   // to the worker
  int m_fdWake = -1;                       // an eventfd
};
