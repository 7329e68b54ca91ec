#pragma once
// Calls a worker thread makes that must run on the window's thread (a dialog,
// a message box): the call is queued to the window's event loop and the worker
// waits for the answer. Close() answers every waiting and every later call
// with its fallback, so a worker never waits on a window that is going.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <wx/event.h>

class BKWindowThreadCalls {
 public:
  // window: the handler the calls are queued to; it outlives every call.
  explicit BKWindowThreadCalls(wxEvtHandler& window)
      : m_window(window), m_shared(std::make_shared<Shared>()) {}
  ~BKWindowThreadCalls() { Close(); }
  BKWindowThreadCalls(const BKWindowThreadCalls&) = delete;
  BKWindowThreadCalls& operator=(const BKWindowThreadCalls&) = delete;

  // On the worker: fn's result, run on the window's thread; fallback once
  // closed, or as soon as giveUp holds (looked at again after each Wake).
  template <class T>
  T Call(std::function<T()> fn, T fallback, std::function<bool()> giveUp = {});

  // Any thread: the waiting calls look at their giveUp again.
  void Wake() {
    // Under the mutex: a worker between its look and its wait would miss it.
    std::lock_guard lock(m_shared->m_mutex);
    m_shared->m_cv.notify_all();
  }
  // Any thread: every waiting and later call gets its fallback.
  void Close() {
    std::lock_guard lock(m_shared->m_mutex);
    m_shared->m_bClosed = true;
    m_shared->m_cv.notify_all();
  }

 private:
  // Shared with the queued calls, which may run after the worker gave up.
  struct Shared {
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bClosed = false;
  };

  wxEvtHandler& m_window;
  std::shared_ptr<Shared> m_shared;
};

template <class T>
T BKWindowThreadCalls::Call(std::function<T()> fn, T fallback, std::function<bool()> giveUp) {
  const std::shared_ptr<Shared> shared = m_shared;
  auto answer = std::make_shared<std::optional<T>>();
  auto released = [&] { return shared->m_bClosed || (giveUp && giveUp()); };
  {
    std::lock_guard lock(shared->m_mutex);
    if (released()) return fallback;
  }
  m_window.CallAfter([shared, answer, fn = std::move(fn)] {
    {
      std::lock_guard lock(shared->m_mutex);
      if (shared->m_bClosed) return;
    }
    T value = fn();
    std::lock_guard lock(shared->m_mutex);
    *answer = std::move(value);
    shared->m_cv.notify_all();
  });
  std::unique_lock lock(shared->m_mutex);
  shared->m_cv.wait(lock, [&] { return answer->has_value() || released(); });
  if (!answer->has_value()) return fallback;
  return std::move(**answer);
}
