#pragma once
// The window application: start-up (single instance, paths, directories,
// settings, main window).

#include <memory>
#include <string>

#include <wx/app.h>

#include "gui/app/instance_link.h"

class wxSingleInstanceChecker;
class CMainFrame;

class CBKApp : public wxApp {
 public:
  // home: the program directory given with --home or VELDRIN_HOME; empty for the default.
  explicit CBKApp(std::string home);
  ~CBKApp() override;

  bool OnInit() override;  // the start-up sequence; false ends the program
  int OnExit() override;

  // Brings the main window to the front (restored if iconized), then any
  // dialog it has open, so that a modal one is on top.
  void RaiseMainWindow();
  // Exit status when start-up ended the program early (wx itself says -1):
  // 0 for a second start handed over, 1 for a failure.
  static int StartStatus() { return s_nStartStatus; }

 private:
  std::string m_strHome;
  std::unique_ptr<wxSingleInstanceChecker> m_pChecker;
  BKInstanceLink m_link;
  CMainFrame* m_pFrame = nullptr;
  static int s_nStartStatus;
};
