#pragma once
// The main window's status bar: a message pane ("ﾚﾃﾞｨ" when idle) and the four
// keyboard indicators ｶﾅ, CAP, NUM, SCRL, each shown only while its lock is on.

#include <wx/statusbr.h>

class CBKStatusBar : public wxStatusBar {
 public:
  explicit CBKStatusBar(wxWindow* parent);

  // Reads the lock keys again; cheap when nothing changed.
  void UpdateIndicators();
  // The text of a pane as it stands (for tests).
  wxString PaneText(int pane) const { return GetStatusText(pane); }

 private:
  bool m_bLocks[4] = {false, false, false, false};
  bool m_bKnown = false;
};
