/*
 * Builds a display-only dialog of one folder's facts. The constructor lays out the controls while
 * the strings are still empty; SetFolderInfo then loads the strings, and showing the dialog runs
 * TransferDataToWindow, which moves them into the controls. The read-only fields get their text
 * through validators, size and contents are plain labels set by hand. SetFolderInfo touches no
 * control, so it has to come before ShowModal.
 */
#include "gui/views/folder_prop_dlg.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/icons.h"
#include "gui/widgets/text_validator.h"
#include "gui/widgets/ui_font.h"
#include "store/folder_info_text.h"

namespace {

void AddLabel(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* label) {
  pGrid->Add(new wxStaticText(pParent, wxID_ANY, BKText(label)), 0, wxALIGN_CENTER_VERTICAL);
}

// The field starts empty: its text comes from pValue when the validators run.
wxTextCtrl* MakeReadOnly(wxWindow* pParent, int nId, std::string* pValue) {
  return new wxTextCtrl(pParent, nId, wxEmptyString, wxDefaultPosition, wxSize(280, -1),
                        wxTE_READONLY, CBKTextValidator(pValue));
}

}  // namespace

CFolderPropDlg::CFolderPropDlg(wxWindow* pParent) {
  Create(pParent, wxID_ANY, BKText("ﾌｫﾙﾀﾞのﾌﾟﾛﾊﾟﾃｨ"));
  BKApplyDialogFont(this);

  auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, this);
  // Controls in the group take the static box as parent, not the dialog, as wxStaticBoxSizer
  // expects.
  wxWindow* pBox = pGroup->GetStaticBox();

  auto* pHead = new wxBoxSizer(wxHORIZONTAL);
  pHead->Add(new wxStaticBitmap(pBox, wxID_ANY, BKIconBitmap(200, 32)), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  pHead->Add(MakeReadOnly(pBox, IDC_NAME, &m_strName), 1, wxALIGN_CENTER_VERTICAL);
  pGroup->Add(pHead, 0, wxEXPAND | wxALL, 6);
  pGroup->Add(new wxStaticLine(pBox), 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

  wxFlexGridSizer* pGrid = BKMakeFieldGrid();
  AddLabel(pBox, pGrid, "種類:");
  pGrid->Add(new wxStaticText(pBox, IDC_KIND, BKText("ﾌｫﾙﾀﾞ")));
  AddLabel(pBox, pGrid, "場所:");
  pGrid->Add(MakeReadOnly(pBox, IDC_LOCATION, &m_strLocation), 1, wxEXPAND);
  AddLabel(pBox, pGrid, "サイズ:");
  pGrid->Add(new wxStaticText(pBox, IDC_SIZE, wxEmptyString), 1, wxEXPAND);
  AddLabel(pBox, pGrid, "内容:");
  pGrid->Add(new wxStaticText(pBox, IDC_CONTENTS, wxEmptyString), 1, wxEXPAND);
  AddLabel(pBox, pGrid, "作成日時:");
  pGrid->Add(MakeReadOnly(pBox, IDC_CREATED, &m_strCreated), 1, wxEXPAND);
  pGroup->Add(pGrid, 0, wxEXPAND | wxALL, 6);

  auto* pMain = new wxBoxSizer(wxVERTICAL);
  pMain->Add(pGroup, 0, wxEXPAND | wxALL, 10);
  BKFinishDialog(this, pMain, false);
  SetEscapeId(wxID_OK);  // no Cancel button: Esc closes like OK
}

void CFolderPropDlg::SetFolderInfo(const BKFolderInfo& info) {
  BKFolderInfoTexts texts = BKMakeFolderInfoTexts(info);
  m_strName = texts.m_strName;
  m_strLocation = texts.m_strLocation;
  m_strCreated = texts.m_strCreated;
  m_strContents = texts.m_strContents;
  m_strSize = texts.m_strSize;
}

// The base call runs the validators; if one fails, both labels stay as they were. SetLabelText
// shows an & as it is, not as a shortcut mark.
bool CFolderPropDlg::TransferDataToWindow() {
  if (!wxDialog::TransferDataToWindow()) return false;
  wxStaticCast(FindWindow(IDC_SIZE), wxStaticText)->SetLabelText(wxString::FromUTF8(m_strSize));
  wxStaticCast(FindWindow(IDC_CONTENTS), wxStaticText)
      ->SetLabelText(wxString::FromUTF8(m_strContents));
  // The labels were empty when first laid out, so the sizers must make room for the new texts.
  Layout();
  return true;
}
