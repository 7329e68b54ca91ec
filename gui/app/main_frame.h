#pragma once
// The main window: folder tree on the left, item list on the right, status bar
// below. It wires the panes and the commands together: every command of the
// menu bar and of the panes' pop-ups is bound here, in one table
// (frame_commands.cpp), to a function of a pane or of the import and survey
// commands, with the rule that says when it is available.

#include <functional>
#include <memory>

#include <wx/frame.h>
#include <wx/menu.h>

#include "gui/views/app_state.h"
#include "store/doc.h"
#include "survey/log.h"
#include "survey/survey_context.h"

struct BKPaths;
class wxSplitterWindow;
class CBKStatusBar;
class CFriendTreeView;
class CFriendListView;
class CImportCommands;
class CSurveyCommands;

// Where a new main window goes on a screen whose usable area is `area`: three
// quarters of it, centred.
wxRect BKInitialFrameRect(const wxRect& area);

class CMainFrame : public wxFrame {
 public:
  // The collection, the survey's context and the settings file come from the
  // paths built at start-up.
  explicit CMainFrame(const BKPaths& paths);
  ~CMainFrame() override;

  CBKDoc& GetDocument() { return m_doc; }
  BKAppState& GetAppState() { return m_appState; }
  wxSplitterWindow* GetSplitter() const { return m_wndSplitter; }
  CFriendTreeView* GetTreeView() const { return m_pTree; }
  CFriendListView* GetListView() const { return m_pList; }
  CBKStatusBar* GetStatusBarPane() const { return m_wndStatusBar; }
  // True while a survey runs on its worker.
  bool IsSurveyRunning() const;

  // The pane that commands reach first: the one holding the focus, else the
  // one that held it last.
  wxWindow* GetActivePane() const;
  // Called while the frame is being destroyed (the single-instance link
  // closes its socket there).
  void SetDestroyHook(std::function<void()> hook) { m_destroyHook = std::move(hook); }

 private:
  // Binds every command (frame_commands.cpp).
  void BindCommands();
  wxWindow* PaneOf(wxWindow* window) const;
  void ToggleStatusBar();
  void NextPane();
  void ShowAbout();
  void OnUpdateViewStatusBar(wxUpdateUIEvent& event);
  void OnChildFocus(wxChildFocusEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnShow(wxShowEvent& event);

  CBKDoc m_doc;
  BKLog m_surveyLog;
  BKSurveyContext m_surveyContext;
  BKAppState m_appState;
  CBKStatusBar* m_wndStatusBar = nullptr;
  wxSplitterWindow* m_wndSplitter = nullptr;
  CFriendTreeView* m_pTree = nullptr;
  CFriendListView* m_pList = nullptr;
  wxWindow* m_pLastActivePane = nullptr;
  std::unique_ptr<CImportCommands> m_pImports;
  std::unique_ptr<CSurveyCommands> m_pSurvey;
  std::function<void()> m_destroyHook;
  // The menu bar until the frame is first shown; the frame owns it after.
  std::unique_ptr<wxMenuBar> m_pPendingMenuBar;

  wxDECLARE_EVENT_TABLE();
};
