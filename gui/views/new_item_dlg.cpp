/*
 * Builds the new item dialog, three edits tied by validators to the string members, with OK
 * depending on the title alone.
 */
#include "gui/views/new_item_dlg.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/text_validator.h"
#include "gui/widgets/ui_font.h"

CNewItemDlg::CNewItemDlg(wxWindow* pParent) {
  Create(pParent, wxID_ANY, BKText("新規ｱｲﾃﾑの作成"));
  BKApplyDialogFont(this);
  wxFlexGridSizer* pGrid = BKMakeFieldGrid();
  // Only the title has a byte limit passed to its validator; the URL and comment are given none.
  BKAddEditRow(this, pGrid, "タイトル", IDC_TITLE, CBKTextValidator(&m_strTitle, MAX_TITLE_BYTES));
  BKAddEditRow(this, pGrid, "検索するURL", IDC_URL, CBKTextValidator(&m_strURL));
  BKAddEditRow(this, pGrid, "コメント", IDC_COMMENT, CBKTextValidator(&m_strComment));
  auto* pMain = new wxBoxSizer(wxVERTICAL);
  pMain->Add(pGrid, 0, wxEXPAND | wxALL, 10);
  BKFinishDialog(this, pMain, true);
  FindWindow(wxID_OK)->Disable();  // until there is a title
  BKOkFollowsEdit(this, IDC_TITLE);
  BKSelectAllOnFirstFocus(this, IDC_TITLE);
}

// The base call must come first: it puts m_strTitle into the edit that BKUpdateOk then looks at.
bool CNewItemDlg::TransferDataToWindow() {
  if (!wxDialog::TransferDataToWindow()) return false;
  BKUpdateOk(this, IDC_TITLE);  // a proposed title enables OK at once
  return true;
}
