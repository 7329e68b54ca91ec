/*
 * Edits the survey settings in a modal dialog and writes them back on OK. BKEditSurveySettings
 * loads the file, and the constructor fills the controls from that copy, which m_settings keeps.
 * While the switch is on, ShowSwitch greys the options under it and leaves the user's own values
 * in m_settings; GetSettings therefore takes an option from its control only when that control is
 * enabled. Validate checks the User-Agent before OK can close the dialog, which GetSettings relies
 * on.
 */
#include "gui/survey/settings_dlg.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/ui_font.h"
#include "app/message.h"

namespace {

// The switch's single options: their controls and fields.
struct SingleOption {
  int m_nId;
  const char* m_szLabel;
  bool BKSurveyOptions::*m_pField;
};

// Drives the creation, greying and reading back of the check boxes alike, so a new row here is
// handled in all three places; its id must be unique in the dialog.
constexpr SingleOption kSingles[] = {
    {CSettingsDlg::IDC_HTTPS, "https の URL も調査する(&H)", &BKSurveyOptions::m_bHttps},
    {CSettingsDlg::IDC_GET_FALLBACK, "HEAD を断られたら GET で聞き直す(&G)",
     &BKSurveyOptions::m_bGetFallback},
    {CSettingsDlg::IDC_CHANGE_WITHOUT_DATE, "更新日時のないﾍﾟｰｼﾞは ETag か内容で変化を調べる(&E)",
     &BKSurveyOptions::m_bChangeWithoutDate},
    {CSettingsDlg::IDC_RETRY_AFTER, "混雑時 (429/503) は指定の時間待って聞き直す(&W)",
     &BKSurveyOptions::m_bRetryAfter},
};

// FindWindow also searches nested children, which matters because these boxes are children of the
// static box, not of the dialog. The cast is unchecked: nId must belong to a check box.
wxCheckBox* Check(const wxWindow* pDlg, int nId) {
  return static_cast<wxCheckBox*>(pDlg->FindWindow(nId));
}

wxSpinCtrl* Spin(const wxWindow* pDlg, int nId) {
  return static_cast<wxSpinCtrl*>(pDlg->FindWindow(nId));
}

// pParent must be the window the grid is laid out in: the static box for a row inside it, the
// dialog for the others.
void AddSpinRow(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* label, int nId, int nMin,
                int nMax, int nValue) {
  pGrid->Add(new wxStaticText(pParent, wxID_ANY, BKText(label)), 0, wxALIGN_CENTER_VERTICAL);
  // The toolkit's own width: its spin buttons need all of it.
  pGrid->Add(new wxSpinCtrl(pParent, nId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxSP_ARROW_KEYS, nMin, nMax, nValue));
}

}  // namespace

CSettingsDlg::CSettingsDlg(wxWindow* pParent, const BKSurveySettings& settings)
    : m_settings(settings) {
  Create(pParent, wxID_ANY, BKText("設定"));
  BKApplyDialogFont(this);
  const BKSurveyOptions& o = settings.m_options;
  auto* pMain = new wxBoxSizer(wxVERTICAL);

  auto* pWeb = new wxStaticBoxSizer(wxVERTICAL, this, BKText("調査の方法"));
  wxWindow* pBox = pWeb->GetStaticBox();
  auto* pModern = new wxCheckBox(pBox, IDC_MODERN, BKText("今日の Web に合わせて調査する(&M)"));
  pModern->SetValue(settings.m_bModern);
  pWeb->Add(pModern, 0, wxALL, 6);
  auto* pSingles = new wxBoxSizer(wxVERTICAL);
  for (const SingleOption& single : kSingles) {
    auto* pCheck = new wxCheckBox(pBox, single.m_nId, BKText(single.m_szLabel));
    pCheck->SetValue(o.*single.m_pField);
    pSingles->Add(pCheck, 0, wxBOTTOM, 6);
  }
  wxFlexGridSizer* pHops = BKMakeFieldGrid();
  AddSpinRow(pBox, pHops, "ﾘﾀﾞｲﾚｸﾄを追う回数(&R)", IDC_REDIRECTS, 1, 20, o.m_nRedirects);
  pSingles->Add(pHops, 0, wxBOTTOM, 2);
  // Indented: these are what the switch above turns on.
  auto* pIndent = new wxBoxSizer(wxHORIZONTAL);
  pIndent->AddSpacer(18);
  pIndent->Add(pSingles);
  pWeb->Add(pIndent, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  pMain->Add(pWeb, 0, wxEXPAND | wxALL, 10);

  wxFlexGridSizer* pGrid = BKMakeFieldGrid();
  AddSpinRow(this, pGrid, "同時接続数(&C)", IDC_CONNECTIONS, 1, 64, o.m_nConnections);
  AddSpinRow(this, pGrid, "1 ｻｰﾊﾞｰあたりの同時接続数(&P)", IDC_CONNECTIONS_PER_HOST, 1, 16,
             o.m_nConnectionsPerHost);
  pGrid->Add(new wxStaticText(this, wxID_ANY, L"User-Agent(&U)"), 0, wxALIGN_CENTER_VERTICAL);
  auto* pAgent = new wxTextCtrl(this, IDC_USER_AGENT, wxString::FromUTF8(o.m_strUserAgent),
                                wxDefaultPosition, wxSize(260, -1));
  pGrid->Add(pAgent, 1, wxEXPAND);
  // The grids sit in different sizers, so each would otherwise size its label column by its own
  // texts alone.
  BKAlignLabelColumns({pHops, pGrid});
  pMain->Add(pGrid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

  BKFinishDialog(this, pMain, true);
  // Needs the check boxes and the redirect count to exist with their stored values in them: with
  // the switch on at opening, this call reads those values back before covering them.
  ShowSwitch();
  pModern->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ShowSwitch(); });
  pModern->SetFocus();
}

// Runs once at opening and again at each click on the switch. Example: https is unticked when the
// switch goes on; false is stored in m_settings, then the box shows ticked and greyed. When the
// switch goes off, the box is set from m_settings and is unticked again. The IsEnabled test keeps
// a value shown by the switch from being stored as the user's.
void CSettingsDlg::ShowSwitch() {
  const bool bModern = Check(this, IDC_MODERN)->GetValue();
  for (const SingleOption& single : kSingles) {
    wxCheckBox* pCheck = Check(this, single.m_nId);
    if (bModern) {
      // Remember what the user set before showing the switch's value over it.
      if (pCheck->IsEnabled()) m_settings.m_options.*single.m_pField = pCheck->GetValue();
      pCheck->SetValue(true);
    } else {
      pCheck->SetValue(m_settings.m_options.*single.m_pField);
    }
    pCheck->Enable(!bModern);
  }
  // The redirect count likewise: the switch's value where it applies, greyed.
  wxSpinCtrl* pRedirects = Spin(this, IDC_REDIRECTS);
  if (bModern) {
    if (pRedirects->IsEnabled()) m_settings.m_options.m_nRedirects = pRedirects->GetValue();
    // SetModern is applied to a copy, just to learn the count to show; m_settings keeps the user's
    // number for when the switch goes off.
    BKSurveyOptions applied = m_settings.m_options;
    applied.SetModern();
    pRedirects->SetValue(applied.m_nRedirects);
  } else {
    pRedirects->SetValue(m_settings.m_options.m_nRedirects);
  }
  pRedirects->Enable(!bModern);
}

// Starts from m_settings, so whatever has no control here passes through unchanged and covered
// options keep the user's values. With the switch on and https unticked before, the result has
// m_bModern true and m_bHttps false.
BKSurveySettings CSettingsDlg::GetSettings() const {
  BKSurveySettings s = m_settings;
  s.m_bModern = Check(this, IDC_MODERN)->GetValue();
  for (const SingleOption& single : kSingles) {
    wxCheckBox* pCheck = Check(this, single.m_nId);
    if (pCheck->IsEnabled()) s.m_options.*single.m_pField = pCheck->GetValue();
  }
  if (Spin(this, IDC_REDIRECTS)->IsEnabled())
    s.m_options.m_nRedirects = Spin(this, IDC_REDIRECTS)->GetValue();
  s.m_options.m_nConnections = Spin(this, IDC_CONNECTIONS)->GetValue();
  s.m_options.m_nConnectionsPerHost = Spin(this, IDC_CONNECTIONS_PER_HOST)->GetValue();
  // The terminal's rule: empty is the default; a text it refuses is refused
  // by Validate before it could get here.
  std::string error;
  BKSetSurveySetting(s, "UserAgent", AgentText(), error);
  return s;
}

// The setting is tried on a scratch copy, so m_settings stays untouched whether the text is
// accepted or refused.
bool CSettingsDlg::Validate() {
  if (!wxDialog::Validate()) return false;
  BKSurveySettings tried = m_settings;
  std::string error;
  if (BKSetSurveySetting(tried, "UserAgent", AgentText(), error)) return true;
  BKMessageBox("User-Agent に制御文字 (ﾀﾌﾞ、改行など) は使えません", BKIcon::exclamation);
  FindWindow(IDC_USER_AGENT)->SetFocus();
  return false;
}

std::string CSettingsDlg::AgentText() const {
  return static_cast<wxTextCtrl*>(FindWindow(IDC_USER_AGENT))->GetValue().utf8_string();
}

// False covers both a cancelled dialog and a failed write; the message box is what tells the user
// of the second.
bool BKEditSurveySettings(wxWindow* pParent, const std::string& settingsFile) {
  CSettingsDlg dlg(pParent, BKLoadSurveySettings(settingsFile));
  if (dlg.ShowModal() != wxID_OK) return false;
  if (BKSaveSurveySettings(settingsFile, dlg.GetSettings())) return true;
  BKMessageBox("設定ﾌｧｲﾙに書き込めませんでした", BKIcon::exclamation);
  return false;
}
