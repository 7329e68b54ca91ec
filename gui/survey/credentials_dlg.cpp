/*
 * Asks for a user name and password in a modal dialog and returns them as UTF-8. AskCredentials
 * builds the dialog on its own stack, reads both fields by id after OK, and lets the destructor
 * blank the password field whichever way the dialog ended.
 */
#include "gui/survey/credentials_dlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/ui_font.h"

namespace {

wxTextCtrl* Edit(wxWindow* pDlg, int nId) {
  return static_cast<wxTextCtrl*>(pDlg->FindWindow(nId));
}

}  // namespace

CCredentialsDlg::CCredentialsDlg(wxWindow* pParent, const std::string& url) {
  Create(pParent, wxID_ANY, L"Veldrin");
  BKApplyDialogFont(this);
  auto* pMain = new wxBoxSizer(wxVERTICAL);
  // A single & in a label marks the next character as its shortcut, so an address ending in
  // ?a=1&b=2 would show without its & if it were not escaped.
  auto* pIntro =
      new wxStaticText(this, wxID_ANY,
                       BKText("このページを見るにはユーザー名とパスワードが必要です。\n") +
                           wxControl::EscapeMnemonics(wxString::FromUTF8(url)));
  pMain->Add(pIntro, 0, wxALL, 10);
  wxFlexGridSizer* pGrid = BKMakeFieldGrid();
  pGrid->Add(new wxStaticText(this, wxID_ANY, BKText("ユーザー名")), 0, wxALIGN_CENTER_VERTICAL);
  pGrid->Add(new wxTextCtrl(this, IDC_USER, wxEmptyString, wxDefaultPosition, wxSize(240, -1)), 1,
             wxEXPAND);
  pGrid->Add(new wxStaticText(this, wxID_ANY, BKText("パスワード")), 0, wxALIGN_CENTER_VERTICAL);
  pGrid->Add(new wxTextCtrl(this, IDC_PASSWORD, wxEmptyString, wxDefaultPosition, wxSize(240, -1),
                            wxTE_PASSWORD),
             1, wxEXPAND);
  pMain->Add(pGrid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  BKFinishDialog(this, pMain, true);
  Edit(this, IDC_USER)->SetFocus();
}

CCredentialsDlg::~CCredentialsDlg() {
  // Do not leave the password in the control's buffer longer than needed.
  Edit(this, IDC_PASSWORD)->ChangeValue(wxEmptyString);
}

// OK returns true even with both fields left blank; any other ending returns false and clears both
// strings, so the caller's earlier values do not survive a refusal.
bool CCredentialsPrompt::AskCredentials(const std::string& url, std::string& user,
                                        std::string& password) {
  CCredentialsDlg dlg(nullptr, url);
  if (dlg.ShowModal() != wxID_OK) {
    user.clear();
    password.clear();
    return false;
  }
  user = Edit(&dlg, CCredentialsDlg::IDC_USER)->GetValue().utf8_string();
  password = Edit(&dlg, CCredentialsDlg::IDC_PASSWORD)->GetValue().utf8_string();
  return true;
}
