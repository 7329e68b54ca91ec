#pragma once
// Runs the probes of a survey side by side on libcurl's multi interface: at
// most Connections items at once and at most ConnectionsPerHost requests to
// one host name (as the URL writes it) at once. Connections to a host are
// kept and reused. The engine holds a request back itself until its host has
// room, rather than leave it to libcurl's queue: time spent there would count
// against the request's time-out (and behind a proxy libcurl would count the
// proxy as the host).
//
// The network work runs on a worker thread of the engine; everything the
// front end sees happens on the thread that calls Run: the feed's calls, the
// progress model (status lines, waiting ticks at least every 100 ms), the
// credentials prompt (one at a time; other probes go on meanwhile) and the
// log. The log lines of one item are kept and written together when its
// probe ends.
//
// With Connections=1 an item starts only after the previous one was handed
// to the feed, which gives the order of a survey one item after another.

#include <memory>
#include <string>
#include <vector>

#include "survey/probe_io.h"

class BKProgress;
class BKLog;
class BKCredentialsPrompt;
class CBKInternetSession;
struct BKSurveyOptions;

struct BKSurveyItem {
  std::string m_strUrl;
  bool m_bProbe = true;  // false: only counted, in its turn
};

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
  BKSurveyEngine(CBKInternetSession& session, BKProgress& progress, BKLog& log,
                 BKCredentialsPrompt* prompt, const BKSurveyOptions& options);
  ~BKSurveyEngine();
  BKSurveyEngine(const BKSurveyEngine&) = delete;
  BKSurveyEngine& operator=(const BKSurveyEngine&) = delete;

  // Returns when every item the feed gave has ended, or, after a cancel of
  // the progress model or a false from ItemDone, every item started.
  void Run(BKSurveyFeed& feed);

 private:
  class Impl;
  std::unique_ptr<Impl> m_pImpl;
};
