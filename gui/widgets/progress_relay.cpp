#include "gui/widgets/progress_relay.h"

#include <utility>

#include <wx/event.h>

namespace {
constexpr std::chrono::milliseconds kRedrawInterval{100};
}  // namespace

BKProgressRelay::BKProgressRelay(wxEvtHandler& window,
                                 std::function<void(const BKProgressState&)> show)
    : m_window(window), m_show(std::move(show)) {}

void BKProgressRelay::Take(const BKProgress& progress) {
  BKProgressState state = BKProgressStateOf(progress);
  std::lock_guard lock(m_mutex);
  m_state = std::move(state);
  m_bChanged = true;
  QueueRedraw();
}

void BKProgressRelay::OnWaiting(const BKProgress&) {
  std::lock_guard lock(m_mutex);
  QueueRedraw();
}

void BKProgressRelay::QueueRedraw() {
  const Clock::time_point now = Clock::now();
  if (!m_bChanged || m_bQueued || now - m_lastQueued < kRedrawInterval) return;
  m_bQueued = true;
  m_lastQueued = now;
  m_window.CallAfter([this] { Redraw(); });
}

void BKProgressRelay::Redraw() {
  BKProgressState state;
  {
    std::lock_guard lock(m_mutex);
    state = m_state;
    m_bChanged = false;
    m_bQueued = false;
  }
  m_show(state);
}
