#pragma once
// The main window: folder tree on the left, item list on the right, status bar
// below. It only wires the panes together; the panes carry the commands.

#include <functional>
#include <memory>

#include <wx/frame.h>
#include <wx/menu.h>

#include "gui/views/app_state.h"
#include "store/doc.h"
#include "survey/log.h"
#include "survey/survey_run.h"

struct BKPaths;
class wxSplitterWindow;
class CBKStatusBar;
class CFriendTreeView;
class CFriendListView;

class CMainFrame : public wxFrame {
 public:
  // The collection, the survey's context and the settings file come from the
  // paths built at start-up.
  explicit CMainFrame(const BKPaths& paths);
  ~CMainFrame() override;

  CBKDoc& GetDocument() { return m_doc; }
  BKAppState& GetAppState() { return m_appState; }
  wxSplitterWindow* GetSplitter() const { return m_wndSplitter; }
  CFriendTreeView* GetTreeView() const;
  CFriendListView* GetListView() const;
  CBKStatusBar* GetStatusBarPane() const { return m_wndStatusBar; }

  // The pane that commands reach first: the one holding the focus, else the
  // one that held it last.
  wxWindow* GetActivePane() const;
  // Called while the frame is being destroyed (the single-instance link
  // closes its socket there).
  void SetDestroyHook(std::function<void()> hook) { m_destroyHook = std::move(hook); }

 protected:
  // Menu commands and their update-UI go to the active pane before the frame,
  // so that a command only the other pane handles comes out greyed.
  bool TryBefore(wxEvent& event) override;

 private:
  wxWindow* PaneOf(wxWindow* window) const;
  void OnExit(wxCommandEvent& event);
  void OnViewStatusBar(wxCommandEvent& event);
  void OnUpdateViewStatusBar(wxUpdateUIEvent& event);
  void OnNextPane(wxCommandEvent& event);
  void OnUpdateUnhandled(wxUpdateUIEvent& event);
  void OnChildFocus(wxChildFocusEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnShow(wxShowEvent& event);

  CBKDoc m_doc;
  BKLog m_surveyLog;
  BKSurveyContext m_surveyContext;
  BKAppState m_appState;
  CBKStatusBar* m_wndStatusBar = nullptr;
  wxSplitterWindow* m_wndSplitter = nullptr;
  wxWindow* m_pLastActivePane = nullptr;
  bool m_bRouting = false;
  std::function<void()> m_destroyHook;
  // The menu bar until the frame is first shown; the frame owns it after.
  std::unique_ptr<wxMenuBar> m_pPendingMenuBar;

  wxDECLARE_EVENT_TABLE();
};
