#pragma once
// Runs the probes of a survey side by side on libcurl's multi interface: at
// most Connections items at once and at most ConnectionsPerHost requests to
// one host name (as the URL writes it) at once. Connections to a host are
// kept and reused, also from one run to the next. The engine holds a request
// back itself until its host has room, rather than leave it to libcurl's
// queue: time spent there would count against the request's time-out (and
// behind a proxy libcurl would count the proxy as the host).
//
// Two threads, one boundary:
// - the worker (survey/survey_worker.h), a thread the engine owns and joins,
//   owns the session and the probes and does all the network work;
// - the dispatcher (survey/survey_dispatcher.h) runs on the thread that calls
//   Open, Run and Close, and does everything the front end sees: the feed's
//   calls (and so every item write), the progress model and its observers,
//   the credentials prompt and the log.
// They share nothing but the mailbox (survey/survey_mailbox.h), whose values
// they hand to each other. That thread may be any thread (the window runs a
// survey off its event loop); every call of one engine must come from it.
//
// A cancel of the progress model starts no new item and gives the items in
// flight half a second to end (a server that answers at once has its item
// finished and written); then whatever they still wait for (a slow server, a
// Retry-After pause, a prompt, which must give up by itself:
// BKCredentialsPrompt) is dropped, so a run ends within a second. Items cut
// short so never reach ItemDone and are not written; what ended before is
// handed over as usual.
//
// With Connections=1 an item starts only after the previous one was handed
// to the feed, which gives the order of a survey one item after another.
//
// A new probe step: write it in survey/probe.cpp as a coroutine
// `Step Name(Probe& p)` that looks at p.m_nStatus and p.m_answer, awaits the
// engine through p.m_io (`co_await p.m_io.Perform(request)`, `AskCredentials`,
// `Delay`; or `co_await Resend(p, url)`) and never blocks; it co_returns a
// result to end the probe or std::nullopt to go on. Put it into the list in
// BKProbeItem, and test it against the fake probe I/O (tests/survey/).

#include <stop_token>
#include <thread>
#include <vector>

#include "survey/survey_dispatcher.h"
#include "survey/survey_mailbox.h"

class BKProgress;
class BKLog;
class BKCredentialsPrompt;
struct BKSurveyOptions;

// The run's side of the engine; every call is on the thread that called Run.
class BKSurveyFeed {
 public:
  virtual ~BKSurveyFeed() = default;
  // Appends the next items in survey order (numbered on from 0 across
  // calls); false when there are none left.
  virtual bool NextItems(std::vector<BKSurveyItem>& items) = 0;
  // Item `index` ended: its probe's result, or null for an item not probed.
  // False: start no new probe (those in flight still end here).
  virtual bool ItemDone(long index, const BKProbeResult* result) = 0;
};

class BKSurveyEngine {
 public:
  BKSurveyEngine(BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt);
  // Ends a run in hand as cancelled and closes the session without showing
  // more, e.g. when the caller's side threw.
  ~BKSurveyEngine();
  BKSurveyEngine(const BKSurveyEngine&) = delete;
  BKSurveyEngine& operator=(const BKSurveyEngine&) = delete;

  // Starts the worker, which opens the session (its notification shown);
  // false when libcurl cannot be set up.
  bool Open();
  // Returns when every item the feed gave has ended, or, after a false from
  // ItemDone, every item started: true. After a cancel of the progress model
  // within a second: false when items were cut short.
  bool Run(BKSurveyFeed& feed, const BKSurveyOptions& options);
  // Closes the session (the kept connections' and its own last notifications
  // shown) and ends the worker.
  void Close();

 private:
  BKSurveyMailbox m_mailbox;
  BKSurveyDispatcher m_dispatcher;
  bool m_bPrompt;
  bool m_bOpen = false;
  std::jthread m_worker;  // last: stopped and joined before the mailbox goes
};
