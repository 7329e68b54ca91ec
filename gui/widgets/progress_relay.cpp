/*
 * Carries progress across threads: Take stores a copy and queues Redraw on the window's thread,
 * which either draws or leaves that to the timer.
 */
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
  if (!m_bChanged || m_bQueued) return;
  m_bQueued = true;
  m_window.CallAfter([this] { Redraw(); });
}

void BKProgressRelay::Redraw() {
  const auto since = Clock::now() - m_lastDrawn;
  if (since < kRedrawInterval) {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(kRedrawInterval - since);
    // The cast drops fractions, so 1 ms is added: 59.5 ms left becomes 59, then 60, and the
    // interval is over when the timer fires. m_bQueued stays set meanwhile.
    if (!m_timer.IsRunning()) m_timer.StartOnce(static_cast<int>(rest.count()) + 1);
    return;  // still queued: the timer draws
  }
  Draw();
}

void BKProgressRelay::Draw() {
  m_lastDrawn = Clock::now();
  BKProgressState state;
  {
    std::lock_guard lock(m_mutex);
    state = m_state;
    m_bChanged = false;
    // Cleared under the same lock as the copy, so a later change queues its own redraw.
    m_bQueued = false;
  }
  m_show(state);
}
