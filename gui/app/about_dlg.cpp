/*
 * Builds a small window with an icon, the program's name and version, and a contact address in a
 * read-only field. The constructor lays everything out and binds the mail button, whose handler
 * passes the same address on as a mailto: URL.
 */
#include "gui/app/about_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/widgets/icons.h"
#include "gui/widgets/launch.h"
#include "gui/widgets/ui_font.h"

CAboutDlg::CAboutDlg(wxWindow* pParent) {
  // The window must exist before a child control can name it as parent. The font comes next
  // because wx controls inherit their parent's font when they are created.
  Create(pParent, wxID_ANY, wxString::FromUTF8("Veldrinのﾊﾞｰｼﾞｮﾝ情報"));
  BKApplyDialogFont(this);

  auto* pText = new wxBoxSizer(wxVERTICAL);
  pText->Add(new wxStaticText(this, wxID_ANY, L"Veldrin Version 1.0"), 0, wxBOTTOM, 4);
  pText->Add(new wxStaticText(this, wxID_ANY,
                              wxString::FromUTF8("ブックマークの更新を調べるツールです。\n"
                                                 "ご意見・ご感想は下記のアドレスまでどうぞ。")),
             0, wxBOTTOM, 8);
  pText->Add(new wxStaticText(this, wxID_ANY, L"E-Mail Address"), 0, wxBOTTOM, 2);
  auto* pAddress = new wxTextCtrl(this, IDC_ADDRESS, wxEmptyString, wxDefaultPosition,
                                  wxSize(220, -1), wxTE_READONLY);
  pAddress->ChangeValue(wxString::FromUTF8(BK_CONTACT_ADDRESS));
  auto* pMailRow = new wxBoxSizer(wxHORIZONTAL);
  pMailRow->Add(pAddress, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  pMailRow->Add(new wxButton(this, IDC_SEND_MAIL, wxString::FromUTF8("メールを送る(&M)")));
  pText->Add(pMailRow, 0, wxEXPAND);

  auto* pTop = new wxBoxSizer(wxHORIZONTAL);
  pTop->Add(new wxStaticBitmap(this, wxID_ANY, BKIconBitmap(128, 32)), 0, wxALL, 10);
  pTop->Add(pText, 1, wxTOP | wxBOTTOM | wxRIGHT, 10);
  auto* pOk = new wxButton(this, wxID_OK, L"OK");
  pOk->SetDefault();
  pTop->Add(pOk, 0, wxTOP | wxRIGHT, 10);

  // Fitting needs the complete sizer tree, and centring needs the fitted size, so both come last
  // in this order.
  SetSizerAndFit(pTop);
  CentreOnParent();
  // Bound to this id alone, so a click on OK never starts a mail.
  Bind(wxEVT_BUTTON, &CAboutDlg::OnSendMail, this, IDC_SEND_MAIL);
}

void CAboutDlg::OnSendMail(wxCommandEvent&) {
  BKOpenUrl(std::string("mailto:") + BK_CONTACT_ADDRESS);
}
