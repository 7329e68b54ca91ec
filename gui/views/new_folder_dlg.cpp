/*
 * Builds the folder name dialog, whose validator carries the text between m_strName and the edit.
 */
#include "gui/views/new_folder_dlg.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/text_validator.h"
#include "gui/widgets/ui_font.h"

CNewFolderDlg::CNewFolderDlg(wxWindow* pParent) {
  Create(pParent, wxID_ANY, BKText("新規ﾌｫﾙﾀﾞの作成"));
  BKApplyDialogFont(this);
  wxFlexGridSizer* pGrid = BKMakeFieldGrid();
  BKAddEditRow(this, pGrid, "ﾌｫﾙﾀﾞ名", IDC_NAME, CBKTextValidator(&m_strName, MAX_NAME_BYTES));
  auto* pMain = new wxBoxSizer(wxVERTICAL);
  pMain->Add(pGrid, 0, wxEXPAND | wxALL, 10);
  BKFinishDialog(this, pMain, true);
  FindWindow(wxID_OK)->Disable();  // until there is a name
  BKOkFollowsEdit(this, IDC_NAME);
  BKSelectAllOnFirstFocus(this, IDC_NAME);
}

// Runs as the dialog opens, once the caller has set the fields; the constructor would be too early
// to see m_strCaption. The base call fills the edit first, so BKUpdateOk judges the proposed name.
bool CNewFolderDlg::TransferDataToWindow() {
  if (!wxDialog::TransferDataToWindow()) return false;
  if (!m_strCaption.empty()) SetTitle(wxString::FromUTF8(m_strCaption));
  BKUpdateOk(this, IDC_NAME);  // the proposal counts as a change: a given name enables OK at once
  return true;
}
