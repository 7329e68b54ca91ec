#pragma once
// The progress window of an import in the window, and the thread the import
// runs on: the window's event loop goes on meanwhile (repaints, input, ｷｬﾝｾﾙ),
// as for a survey. Progress reaches the window at most every 100 ms
// (BKProgressRelay); a message box the import asks for is shown on the
// window's thread while the import waits (BKWindowThreadCalls). ｷｬﾝｾﾙ stops
// the import at its next line or file, where it asks Cancelled, at the latest
// at its next report.

#include <functional>
#include <string>

#include "app/message.h"
#include "gui/widgets/progress_dlg.h"
#include "gui/widgets/progress_relay.h"
#include "gui/widgets/window_thread_calls.h"
#include "import/netscape_importer.h"
#include "survey/progress.h"

class BKImportProgressWindow {
 public:
  // Shows the window over owner, disabling it, until destruction.
  BKImportProgressWindow(wxWindow* owner, const std::string& title);
  ~BKImportProgressWindow();
  BKImportProgressWindow(const BKImportProgressWindow&) = delete;
  BKImportProgressWindow& operator=(const BKImportProgressWindow&) = delete;

  // The import's hook, called on the import's thread. unit: what done and
  // total count ("KiB" for bytes, which are shown as such); status, when
  // given, makes the status line at each report (on the import's thread).
  BKImportProgressFn Hook(std::string unit, std::function<std::string()> status = {});

  // Runs work on a thread of its own and returns its result once it has
  // ended, the window's events processed meanwhile. work must leave the
  // window alone (message boxes are forwarded).
  bool Run(const std::function<bool()>& work);

  // ｷｬﾝｾﾙ was pressed; asked from the import's thread between its lines or
  // files, so that a stop does not wait for the next report.
  bool Cancelled() const { return m_progress.IsCancelled(); }

 private:
  BKAnswer ForwardMessage(const std::string& text, BKIcon icon, BKButtons buttons);

  wxWindow* m_pOwner;
  BKProgress m_progress;
  CProgressDlg m_dlg;
  BKProgressRelay m_relay;
  BKWindowThreadCalls m_calls;
  BKMessageHandler m_previousMessages;
};
