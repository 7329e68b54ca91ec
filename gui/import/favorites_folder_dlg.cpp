/*
 * Builds a folder picker around the toolkit's generic directory tree and lets OK be pressed only
 * while the tree has a path selected. The caller shows it modally and reads the path before the
 * dialog is destroyed.
 */
#include "gui/import/favorites_folder_dlg.h"

#include <wx/dirctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/ui_font.h"

CFavoritesFolderDlg::CFavoritesFolderDlg(wxWindow* pParent, const std::string& message,
                                         const std::string& initialDir) {
  Create(pParent, wxID_ANY, BKText("フォルダの参照"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  BKApplyDialogFont(this);
  auto* pMain = new wxBoxSizer(wxVERTICAL);
  pMain->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(message)), 0,
             wxLEFT | wxRIGHT | wxTOP, 10);
  const wxString start = initialDir.empty() ? wxGetHomeDir() : wxString::FromUTF8(initialDir);
  // Folders only: the import copies a folder, never a single file.
  m_pFolders = new wxGenericDirCtrl(this, wxID_ANY, start, wxDefaultPosition, wxSize(320, 300),
                                    wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL);
  pMain->Add(m_pFolders, 1, wxEXPAND | wxALL, 10);
  BKFinishDialog(this, pMain, true);
  // Skip passes the event on to any other handler.
  m_pFolders->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, [this](wxTreeEvent& event) {
    UpdateOk();
    event.Skip();
  });
  // Sets the button for the opening selection, which this handler was bound too late to hear of.
  // UpdateOk looks the OK button up by its id, so it must run after BKFinishDialog.
  UpdateOk();
}

std::string CFavoritesFolderDlg::GetPath() const { return m_pFolders->GetPath().utf8_string(); }

void CFavoritesFolderDlg::UpdateOk() { FindWindow(wxID_OK)->Enable(!GetPath().empty()); }
