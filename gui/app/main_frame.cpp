#include "gui/app/main_frame.h"

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/splitter.h>

#include "app/paths.h"
#include "gui/app/about_dlg.h"
#include "gui/app/menus.h"
#include "gui/app/status_bar.h"
#include "gui/app/window_geometry.h"
#include "gui/import/import_commands.h"
#include "gui/survey/survey_commands.h"
#include "gui/views/item_drag.h"
#include "gui/views/list_view.h"
#include "gui/views/tree_view.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/icons.h"
#include "import/import_record.h"

wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
  EVT_CHILD_FOCUS(CMainFrame::OnChildFocus)
  EVT_IDLE(CMainFrame::OnIdle)
  EVT_SHOW(CMainFrame::OnShow)
wxEND_EVENT_TABLE()

namespace {
// Tree pane's starting width, as the first version of the program had it.
constexpr int kTreePaneWidth = 200;
}  // namespace

wxRect BKInitialFrameRect(const wxRect& area) {
  const wxSize size(area.GetWidth() * 3 / 4, area.GetHeight() * 3 / 4);
  return wxRect(area.GetPosition() + (area.GetSize() - size) / 2, size);
}

CMainFrame::CMainFrame(const BKPaths& paths)
    : wxFrame(nullptr, wxID_ANY, L"Veldrin"),
      m_doc(paths.m_szDataDir),
      m_surveyContext(BKMakeSurveyContext(m_surveyLog, paths)),
      m_appState{paths.m_strLastSearch, 0, m_surveyContext.m_strRecordPath} {
  // A new window of the usual size for the screen, in its middle.
  SetSize(BKInitialFrameRect(wxDisplay(0u).GetClientArea()));
  SetIcons(BKAppIcons());

  // Attached once the frame is on screen, see OnShow.
  m_pPendingMenuBar.reset(BKCreateMainMenu());
  m_wndStatusBar = new CBKStatusBar(this);
  SetStatusBar(m_wndStatusBar);

  wxAcceleratorEntry keys[] = {
      {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
      {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
  };
  SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));

  m_wndSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxSP_3D | wxSP_LIVE_UPDATE);
  // A pane dragged to nothing would unsplit the window for good.
  m_wndSplitter->SetMinimumPaneSize(16);
  m_pTree = new CFriendTreeView(m_wndSplitter, m_doc);
  m_pList = new CFriendListView(m_wndSplitter, m_doc, *m_pTree, m_appState);
  m_wndSplitter->SplitVertically(m_pTree, m_pList, kTreePaneWidth);
  m_wndSplitter->SetSashGravity(0.0);
  BKConnectItemDrag(*m_pTree, *m_pList);

  m_pImports = std::make_unique<CImportCommands>(
      this, m_doc, *m_pTree, paths.m_bHomeGiven ? paths.m_szAppDir : "", BKImportRecordDir(paths));
  m_pSurvey =
      std::make_unique<CSurveyCommands>(this, m_doc, *m_pTree, m_surveyContext, m_appState,
                                        [this](const wxString& text) { SetStatusText(text, 0); });
  BindCommands();

  m_pTree->OnInitialUpdate();
  m_pList->OnInitialUpdate();
  // The keyboard works from the start: BookMark is the current folder and the
  // tree holds the focus (given again once shown, see OnShow).
  m_pTree->SelectItem(m_pTree->GetBookMarkItem());
  // Then the folder and the layout of the last run, where they fit.
  BKRestoreWindowState({*this, *m_wndSplitter, *m_pTree, *m_pList},
                       m_surveyContext.m_strSettingsFile);
  m_pLastActivePane = m_pTree;
  m_pTree->SetFocus();
}

CMainFrame::~CMainFrame() {
  if (m_destroyHook) m_destroyHook();
  // A survey still going ends before the panes it refreshes and the document.
  m_pSurvey.reset();
  m_pImports.reset();
  // After the survey, whose end writes the same settings file.
  BKSaveWindowState({*this, *m_wndSplitter, *m_pTree, *m_pList}, m_surveyContext.m_strSettingsFile);
  // The panes unregister from m_doc; they must go while it still exists.
  DestroyChildren();
}

bool CMainFrame::IsSurveyRunning() const { return m_pSurvey && m_pSurvey->IsRunning(); }

wxWindow* CMainFrame::PaneOf(wxWindow* window) const {
  for (wxWindow* w = window; w && w != this; w = w->GetParent()) {
    if (w == m_wndSplitter->GetWindow1() || w == m_wndSplitter->GetWindow2()) return w;
  }
  return nullptr;
}

wxWindow* CMainFrame::GetActivePane() const {
  if (wxWindow* pane = PaneOf(wxWindow::FindFocus())) return pane;
  return m_pLastActivePane;
}

void CMainFrame::ToggleStatusBar() {
  m_wndStatusBar->Show(!m_wndStatusBar->IsShown());
  SendSizeEvent();
}

void CMainFrame::OnUpdateViewStatusBar(wxUpdateUIEvent& event) {
  event.Check(m_wndStatusBar->IsShown());
}

void CMainFrame::NextPane() {
  // Two panes: next and previous both mean the other one.
  wxWindow* other = GetActivePane() == m_wndSplitter->GetWindow1() ? m_wndSplitter->GetWindow2()
                                                                   : m_wndSplitter->GetWindow1();
  other->SetFocus();
  m_pLastActivePane = other;
}

void CMainFrame::ShowAbout() {
  CAboutDlg dlg(this);
  dlg.ShowModal();
}

void CMainFrame::OnChildFocus(wxChildFocusEvent& event) {
  if (wxWindow* pane = PaneOf(wxWindow::FindFocus())) m_pLastActivePane = pane;
  event.Skip();
}

// Under a window manager wxGTK realises the frame and holds back its first show
// until the manager reports the frame extents; the show then lays the frame's
// contents out at the 1x1 size GTK starts from, where a menu bar's items cannot
// fit and GTK prints a critical. A menu bar that joins after the show is laid out
// at the real size.
void CMainFrame::OnShow(wxShowEvent& event) {
  if (event.IsShown() && m_pPendingMenuBar) {
    SetMenuBar(m_pPendingMenuBar.release());
    // A focus set before the frame was realised does not reach the toolkit.
    CallAfter([this] {
      if (!PaneOf(wxWindow::FindFocus())) m_pLastActivePane->SetFocus();
    });
  }
  event.Skip();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  m_wndStatusBar->UpdateIndicators();
  event.Skip();
}
