#pragma once
// The survey's progress window: a bar with a percentage, one status line and a
// cancel button, watching the run's progress model. It keeps the main window
// disabled while it exists, and since the survey blocks the window's thread,
// each position the run sets and each waiting tick (at least every 100 ms) is
// where input is processed (and a cancel arrives).

#include <string>
#include <type_traits>  // wx/weakref.h relies on it without including it

#include <wx/weakref.h>
#include <wx/window.h>

#include "survey/progress.h"

class CProgressWnd;

class CProgressDlg : public BKProgressObserver {
 public:
  // IDC_DONE: items done of all, and the URL that ended last.
  enum { IDC_PROGRESS = 1003, IDC_PERCENT = 1004, IDC_STATUS = 1005, IDC_DONE = 1006 };

  // Watches progress from construction on (the model outlives the dialog).
  // pOwner: the window to disable; none means the application's top window.
  // title: the window's title for other long work than a survey.
  explicit CProgressDlg(BKProgress& progress, wxWindow* pOwner = nullptr,
                        std::string title = "調査中...");
  ~CProgressDlg() override;
  CProgressDlg(const CProgressDlg&) = delete;
  CProgressDlg& operator=(const CProgressDlg&) = delete;

  // Creates and shows the window and disables the owner.
  bool Show();
  // Removes the window again and enables the owner; the destructor does too.
  void Destroy();

  // The window while it exists (for tests and the screenshot mode).
  wxWindow* GetWindow() const { return m_pWnd; }

 private:
  void OnProgressChanged(const BKProgress& progress) override;
  void OnStatusLineChanged(const BKProgress& progress) override;
  void OnWaiting(const BKProgress& progress) override;
  void GiveOwnerInputBack();

  BKProgress& m_progress;
  wxWindow* m_pRequestedOwner;
  std::string m_strTitle;
  wxWeakRef<wxWindow> m_pOwner;
  wxWeakRef<wxWindow> m_pWnd;
  int m_nLower = 0;
  int m_nUpper = 100;
  bool m_bOwnerDisabled = false;
};
