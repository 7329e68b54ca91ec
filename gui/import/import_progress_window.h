#pragma once
// The progress window of an import in the window: the survey's, with a title
// of its own. The import holds the window's thread; each progress report is
// where clicks and repaints get through, and ｷｬﾝｾﾙ stops the import after the
// piece in hand.

#include <functional>
#include <string>

#include "import/netscape_importer.h"
#include "gui/widgets/progress_dlg.h"
#include "survey/progress.h"

class BKImportProgressWindow {
 public:
  // Shows the window over owner, disabling it, until destruction.
  BKImportProgressWindow(wxWindow* owner, const std::string& title);
  BKImportProgressWindow(const BKImportProgressWindow&) = delete;
  BKImportProgressWindow& operator=(const BKImportProgressWindow&) = delete;

  // The import's hook. unit: what done and total count ("KiB" for bytes, which
  // are shown as such); status, when given, makes the status line at each report.
  BKImportProgressFn Hook(std::string unit, std::function<std::string()> status = {});

 private:
  BKProgress m_progress;
  CProgressDlg m_dlg;
};
