#include "gui/app/bkapp.h"

#include <wx/dialog.h>
#include <wx/snglinst.h>
#include <wx/uilocale.h>

#include "gui/app/main_frame.h"
#include "gui/widgets/message_dialog.h"
#include "app/paths.h"

int CBKApp::s_nStartStatus = 0;

CBKApp::CBKApp(std::string home) : m_strHome(std::move(home)) {}

CBKApp::~CBKApp() = default;

bool CBKApp::OnInit() {
  // wxApp::OnInit is not called: the command line was read before wx started.
  wxUILocale::UseDefault();
  SetAppName(L"Veldrin");

  // One window per user: a second start hands over to the first and ends without a word.
  m_pChecker = std::make_unique<wxSingleInstanceChecker>();
  if (!m_pChecker->Create(wxString::FromUTF8(BKInstanceLink::InstanceName()),
                          wxString::FromUTF8(BKInstanceLink::RuntimeDir())) ||
      m_pChecker->IsAnotherRunning()) {
    BKInstanceLink::AskToRaise();
    return false;
  }

  BKInstallGuiMessageHandler();
  s_nStartStatus = 1;
  const std::optional<BKPaths> paths = BKStartUp(m_strHome);
  if (!paths) return false;
  s_nStartStatus = 0;

  m_pFrame = new CMainFrame(*paths);
  SetTopWindow(m_pFrame);
  m_pFrame->Show();
  m_pFrame->SetDestroyHook([this] {
    m_link.Close();
    m_pFrame = nullptr;
  });
  // Only a window that is on screen can be raised; until now a second start
  // finds the lock but nobody to talk to, and ends.
  m_link.Listen([this] { RaiseMainWindow(); });
  return true;
}

int CBKApp::OnExit() {
  m_link.Close();
  return wxApp::OnExit();
}

void CBKApp::RaiseMainWindow() {
  if (!m_pFrame) return;
  if (m_pFrame->IsIconized()) m_pFrame->Iconize(false);
  m_pFrame->Raise();
  // The last active pop-up: whatever dialog is open, a modal one last so it ends on top.
  wxDialog* modal = nullptr;
  for (wxWindow* w : wxTopLevelWindows) {
    // Not wxDynamicCast: its static_cast of a non-dialog is undefined behaviour.
    auto* dlg = dynamic_cast<wxDialog*>(w);
    if (!dlg || !dlg->IsShown()) continue;
    if (dlg->IsModal())
      modal = dlg;
    else
      dlg->Raise();
  }
  if (modal) modal->Raise();
}
