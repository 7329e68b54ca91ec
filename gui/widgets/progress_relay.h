#pragma once
// Hands a survey's progress from the run's thread to the window's: it watches
// the model where the run changes it, keeps a copy of what the window shows,
// and queues a redraw on the window's thread at most every 100 ms, never a
// second one while one is queued. A change inside the 100 ms goes out with
// the next notification or waiting tick (the run gives one at least every
// 100 ms while it waits).

#include <chrono>
#include <functional>
#include <mutex>

#include "gui/widgets/progress_dlg.h"
#include "survey/progress.h"

class wxEvtHandler;

class BKProgressRelay : public BKProgressObserver {
 public:
  // window: where the redraws are queued; show: the redraw, on the window's
  // thread. Both outlive the relay's queued redraws: the run's end is queued
  // to the same handler after them.
  BKProgressRelay(wxEvtHandler& window, std::function<void(const BKProgressState&)> show);

  void OnProgressChanged(const BKProgress& progress) override { Take(progress); }
  void OnStatusLineChanged(const BKProgress& progress) override { Take(progress); }
  void OnWaiting(const BKProgress&) override;

 private:
  using Clock = std::chrono::steady_clock;
  void Take(const BKProgress& progress);
  // Queues a redraw when the state changed, none is queued and the last one
  // is 100 ms old; the mutex is held.
  void QueueRedraw();
  void Redraw();

  wxEvtHandler& m_window;
  std::function<void(const BKProgressState&)> m_show;
  std::mutex m_mutex;  // guards the members below
  BKProgressState m_state;
  bool m_bChanged = false;
  bool m_bQueued = false;
  Clock::time_point m_lastQueued{};
};
