#pragma once
// The survey's progress window: a bar with a percentage, one status line and a
// cancel button. It keeps the main window disabled while it exists, and since
// the survey blocks the one thread, SetProgress is where input is processed.

#include <string>

#include <wx/weakref.h>
#include <wx/window.h>

#include "survey/progress.h"

class CProgressWnd;

class CProgressDlg : public BKProgress {
 public:
  enum { IDC_PROGRESS = 1003, IDC_PERCENT = 1004, IDC_STATUS = 1005 };

  // pOwner: the window to disable; none means the application's top window.
  explicit CProgressDlg(wxWindow* pOwner = nullptr);
  ~CProgressDlg() override;
  CProgressDlg(const CProgressDlg&) = delete;
  CProgressDlg& operator=(const CProgressDlg&) = delete;

  bool Show() override;
  void Destroy() override;
  int SetProgress(int nPos) override;
  void SetStatusLine(const std::string& text) override;
  bool IsCancelled() const override { return m_bCancel; }

  // The window while it exists (for tests and the screenshot mode).
  wxWindow* GetWindow() const { return m_pWnd; }

 private:
  friend class CProgressWnd;
  void GiveOwnerInputBack();

  wxWindow* m_pRequestedOwner;
  wxWeakRef<wxWindow> m_pOwner;
  wxWeakRef<wxWindow> m_pWnd;
  bool m_bCancel = false;
  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nPos = 0;
  bool m_bOwnerDisabled = false;
};
