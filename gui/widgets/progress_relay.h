#pragma once
// Hands a survey's progress from the run's thread to the window's: it watches
// the model where the run changes it, keeps a copy of what the window shows,
// and queues a redraw on the window's thread, never a second one while one is
// queued. The window's thread draws at most every 100 ms: a redraw that comes
// sooner waits on a timer for the rest of the interval, so the last change is
// always shown, also when the run then goes quiet (an import's block).

#include <chrono>
#include <functional>
#include <mutex>

#include <wx/timer.h>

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
  // On the window's thread: draws now, or once the interval is over.
  void Redraw();
  void Draw();

  // A timer that calls back, for the redraw put off to the interval's end.
  class Timer : public wxTimer {
   public:
    explicit Timer(std::function<void()> fire) : m_fire(std::move(fire)) {}
    void Notify() override { m_fire(); }

   private:
    std::function<void()> m_fire;
  };

  wxEvtHandler& m_window;
  std::function<void(const BKProgressState&)> m_show;
  std::mutex m_mutex;  // guards the members below
  BKProgressState m_state;
  bool m_bChanged = false;
  bool m_bQueued = false;
  Clock::time_point m_lastDrawn{};  // the window's thread's own
  Timer m_timer{[this] { Draw(); }};
};
