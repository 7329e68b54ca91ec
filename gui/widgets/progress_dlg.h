#pragma once
// The progress window of a survey or an import: a bar with a percentage, one
// status line and a cancel button. It keeps the main window disabled while it
// exists. It learns of the run in one of two ways:
// - watching the model on the window's thread, for work that holds that
//   thread (an import): each position set and each waiting tick is then where
//   input is processed (and a cancel arrives);
// - handed states (ShowState) from the window's thread, for a run whose model
//   changes on a thread of its own (the survey); it processes nothing itself.
// Either way ｷｬﾝｾﾙ only raises the model's cancel flag, which is thread-safe.

#include <functional>
#include <string>
#include <type_traits>  // wx/weakref.h relies on it without including it

#include <wx/weakref.h>
#include <wx/window.h>

#include "survey/progress.h"

class CProgressWnd;

// What the window shows of a run: the model's fields, copied.
struct BKProgressState {
  int m_nPos = 0;
  int m_nDone = 0;
  int m_nTotal = 0;
  std::string m_strLastDone;
  std::string m_strStatusLine;
};

// The state of a model, read on the thread that changes it.
BKProgressState BKProgressStateOf(const BKProgress& progress);

class CProgressDlg : public BKProgressObserver {
 public:
  // IDC_DONE: items done of all, and the URL that ended last.
  enum { IDC_PROGRESS = 1003, IDC_PERCENT = 1004, IDC_STATUS = 1005, IDC_DONE = 1006 };
  // watch: observe the model on this thread; handed: the owner calls ShowState.
  enum class BKFeed { watch, handed };

  // The model outlives the dialog; its cancel flag is what ｷｬﾝｾﾙ raises.
  // pOwner: the window to disable; none means the application's top window.
  // title: the window's title for other long work than a survey.
  explicit CProgressDlg(BKProgress& progress, wxWindow* pOwner = nullptr,
                        std::string title = "調査中...", BKFeed feed = BKFeed::watch);
  ~CProgressDlg() override;
  CProgressDlg(const CProgressDlg&) = delete;
  CProgressDlg& operator=(const CProgressDlg&) = delete;

  // Creates and shows the window and disables the owner.
  bool Show();
  // Removes the window again and enables the owner; the destructor does too.
  void Destroy();

  // Redraws the bar, the percentage, the counts and the status line.
  void ShowState(const BKProgressState& state);
  // Called on the window's thread after each ｷｬﾝｾﾙ (button, Esc, close box),
  // once the flag is up: for a run that waits on the window's thread.
  void SetCancelHook(std::function<void()> hook);

  // The window while it exists (for tests and the screenshot mode).
  wxWindow* GetWindow() const { return m_pWnd; }

 private:
  void OnProgressChanged(const BKProgress& progress) override;
  void OnStatusLineChanged(const BKProgress& progress) override;
  void OnWaiting(const BKProgress& progress) override;
  void GiveOwnerInputBack();

  BKProgress& m_progress;
  const BKFeed m_feed;
  std::function<void()> m_cancelHook;
  wxWindow* m_pRequestedOwner;
  std::string m_strTitle;
  wxWeakRef<wxWindow> m_pOwner;
  wxWeakRef<wxWindow> m_pWnd;
  int m_nLower = 0;
  int m_nUpper = 100;
  bool m_bOwnerDisabled = false;
};
