#include "gui/import/import_progress_window.h"

#include <exception>
#include <thread>
#include <utility>

#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/window.h>

namespace {

}  // namespace

BKImportProgressWindow::BKImportProgressWindow(wxWindow* owner, const std::string& title)
    : m_pOwner(owner),
      m_dlg(m_progress, owner, title, CProgressDlg::BKFeed::handed),
      m_relay(*owner, [this](const BKProgressState& state) { m_dlg.ShowState(state); }),
      m_calls(*owner) {
  m_progress.AddObserver(m_relay);
  m_dlg.SetCancelHook([this] { m_calls.Wake(); });
  m_dlg.Show();
}

BKImportProgressWindow::~BKImportProgressWindow() {
  m_calls.Close();
  m_progress.RemoveObserver(m_relay);
}

BKImportProgressFn BKImportProgressWindow::Hook(std::string unit,
                                                std::function<std::string()> status) {
  const bool bytes = unit == "KiB";
  return [this, unit = std::move(unit), status = std::move(status), bytes](uint64_t done,
                                                                           uint64_t total) {
    auto shown = [bytes](uint64_t n) { return static_cast<int>(bytes ? (n + 1023) / 1024 : n); };
    m_progress.m_nDone = shown(done);
    m_progress.m_nTotal = shown(total);
    // The line below the bar: "done/total  unit".
    m_progress.m_strLastDone = unit;
    if (status) m_progress.SetStatusLine(status());
    m_progress.SetProgress(total > 0 ? static_cast<int>(done * 100 / total) : 100);
    return !m_progress.IsCancelled();
  };
}

bool BKImportProgressWindow::Run(const std::function<bool()>& work) {
  m_previousMessages =
      BKSetMessageHandler([this](const std::string& text, BKIcon icon, BKButtons buttons) {
        return ForwardMessage(text, icon, buttons);
      });
  bool result = false;
  bool ended = false;
  wxGUIEventLoop loop;
  std::jthread thread;
  // Started from inside the loop, after what was queued before it (a click
  // on ｷｬﾝｾﾙ among it), so that the import sees what the user did first.
  m_pOwner->CallAfter([&] {
    thread = std::jthread([&] {
      try {
        result = work();
      } catch (const std::exception&) {
        // Nothing of the import throws; what would (memory) must not take
        // the window down with the thread, nor leave it disabled.
        result = false;
      }
      m_pOwner->CallAfter([&] {
        ended = true;
        loop.ScheduleExit();
      });
    });
  });
  while (!ended) loop.Run();
  thread.join();
  m_calls.Close();
  BKSetMessageHandler(std::move(m_previousMessages));
  m_dlg.Destroy();
  return result;
}

BKAnswer BKImportProgressWindow::ForwardMessage(const std::string& text, BKIcon icon,
                                                BKButtons buttons) {
  auto show = [previous = m_previousMessages, text, icon, buttons] {
    return previous ? previous(text, icon, buttons) : BKPrintMessage(text, icon, buttons);
  };
  if (wxIsMainThread()) return show();
  return m_calls.Call<BKAnswer>(show, BKNegativeAnswer(buttons));
}
