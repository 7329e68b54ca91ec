/*
 * Builds the item dialog from three editable fields above five read-only ones, each bound to a
 * string member by its validator. SetItem and SetFileInfo fill those members before ShowModal, and
 * GetEdits hands the edited three back after OK.
 */
#include "gui/views/item_prop_dlg.h"

#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/text_validator.h"
#include "gui/widgets/ui_font.h"
#include "store/datetime.h"
#include "store/folder_info_text.h"
#include "store/item.h"

CItemPropDlg::CItemPropDlg(wxWindow* pParent) {
  Create(pParent, wxID_ANY, BKText("ｱｲﾃﾑのﾌﾟﾛﾊﾟﾃｨ"));
  BKApplyDialogFont(this);

  wxFlexGridSizer* pEdits = BKMakeFieldGrid();
  BKAddEditRow(this, pEdits, "検索するURL", IDC_URL, CBKTextValidator(&m_strURL));
  BKAddEditRow(this, pEdits, "タイトル", IDC_TITLE, CBKTextValidator(&m_strTitle));
  BKAddEditRow(this, pEdits, "コメント", IDC_COMMENT, CBKTextValidator(&m_strComment));

  wxFlexGridSizer* pFacts = BKMakeFieldGrid();
  BKAddEditRow(this, pFacts, "更新日時", IDC_UPDATE, CBKTextValidator(&m_strUpdate), wxTE_READONLY);
  BKAddEditRow(this, pFacts, "作成日時", IDC_CREATED, CBKTextValidator(&m_strCreated),
               wxTE_READONLY);
  BKAddEditRow(this, pFacts, "場所", IDC_LOCATION, CBKTextValidator(&m_strLocation), wxTE_READONLY);
  BKAddEditRow(this, pFacts, "サイズ", IDC_SIZE, CBKTextValidator(&m_strSize), wxTE_READONLY);
  BKAddEditRow(this, pFacts, "エラー情報", IDC_ERROR, CBKTextValidator(&m_strError), wxTE_READONLY);

  // The two grids size their columns separately; without this the fields below the line would not
  // start where those above do.
  BKAlignLabelColumns({pEdits, pFacts});

  auto* pMain = new wxBoxSizer(wxVERTICAL);
  pMain->Add(pEdits, 0, wxEXPAND | wxALL, 10);
  pMain->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  pMain->Add(pFacts, 0, wxEXPAND | wxALL, 10);
  BKFinishDialog(this, pMain, true);
  BKOkFollowsEdit(this, IDC_TITLE);  // OK starts enabled
}

void CItemPropDlg::SetItem(const BKItem& item) {
  m_strURL = item.m_strURL;
  m_strTitle = item.m_strTitle;
  m_strComment = item.m_strComment;
  m_strError = item.m_strSearchedStatus;
  // The result of FormatStoredTime is not checked, so clearing first keeps an older time from
  // staying when it writes nothing.
  m_strUpdate.clear();
  FormatStoredTime(item.m_stLastUpdate, m_strUpdate);
}

// Kept apart from SetItem because the file's facts may be unavailable: ShowItemProperties then
// skips this call and the three fields stay empty.
void CItemPropDlg::SetFileInfo(time_t created, const std::string& fullPath, uint32_t nBytes) {
  m_strCreated = BKFormatLocalTime(created, false);
  m_strLocation = fullPath;
  m_strSize = BKFormatByteSize(nBytes);
}

// Reads the members, not the controls, so it gives the user's input only once OK has transferred
// it.
void CItemPropDlg::GetEdits(BKItem& item) const {
  item.m_strTitle = m_strTitle;
  item.m_strURL = m_strURL;
  item.m_strComment = m_strComment;
}
