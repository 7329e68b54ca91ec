#include "gui/import/import_progress_window.h"

#include <utility>

BKImportProgressWindow::BKImportProgressWindow(wxWindow* owner, const std::string& title)
    : m_dlg(m_progress, owner, title) {
  m_dlg.Show();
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
