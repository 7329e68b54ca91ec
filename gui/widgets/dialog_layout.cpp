/*
 * Builds the common parts of the dialogs: label-and-edit grids, the closing button row, and the
 * link between an edit field and the OK button. A dialog fills its grids, aligns them if it has
 * several, and then calls BKFinishDialog, which creates OK; BKUpdateOk needs that button to exist.
 */
#include "gui/widgets/dialog_layout.h"

#include <algorithm>
#include <memory>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The stretch spacer takes the spare width and so pushes the buttons to the right edge.
wxSizer* MakeButtonRow(wxWindow* pParent, bool bCancel) {
  auto* pRow = new wxBoxSizer(wxHORIZONTAL);
  pRow->AddStretchSpacer();
  auto* pOk = new wxButton(pParent, wxID_OK, L"OK");
  pOk->SetDefault();
  pRow->Add(pOk);
  if (bCancel) pRow->Add(new wxButton(pParent, wxID_CANCEL, BKText("ｷｬﾝｾﾙ")), 0, wxLEFT, 8);
  return pRow;
}

}  // namespace

wxFlexGridSizer* BKMakeFieldGrid() {
  auto* pGrid = new wxFlexGridSizer(2, 6, 8);
  // Columns count from 0: the edit fields take the extra width, the labels keep theirs.
  pGrid->AddGrowableCol(1, 1);
  return pGrid;
}

// Adds exactly two cells per row, which is why BKAlignLabelColumns finds the labels at even
// positions.
wxTextCtrl* BKAddEditRow(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* label, int nId,
                         const wxValidator& validator, long style) {
  pGrid->Add(new wxStaticText(pParent, wxID_ANY, BKText(label)), 0, wxALIGN_CENTER_VERTICAL);
  auto* pEdit = new wxTextCtrl(pParent, nId, wxEmptyString, wxDefaultPosition, wxSize(300, -1),
                               style, validator);
  pGrid->Add(pEdit, 1, wxEXPAND);
  return pEdit;
}

// Needs two passes, as the widest label may be in the last grid: widths of 40 and 70 both become
// 70. Call it once the rows are in and before the dialog is fitted.
void BKAlignLabelColumns(std::initializer_list<wxFlexGridSizer*> grids) {
  int nWidth = 0;
  for (wxFlexGridSizer* pGrid : grids)
    for (size_t i = 0; i < pGrid->GetItemCount(); i += 2)
      nWidth = std::max(nWidth, pGrid->GetItem(i)->CalcMin().GetWidth());
  for (wxFlexGridSizer* pGrid : grids)
    for (size_t i = 0; i < pGrid->GetItemCount(); i += 2)
      pGrid->GetItem(i)->SetMinSize(nWidth, pGrid->GetItem(i)->CalcMin().GetHeight());
}

void BKFinishDialog(wxDialog* pDlg, wxBoxSizer* pMain, bool bCancel) {
  pMain->Add(MakeButtonRow(pDlg, bCancel), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  // Fits the dialog to its content, so everything must be in pMain by now; centring comes after
  // because it depends on the final size.
  pDlg->SetSizerAndFit(pMain);
  pDlg->CentreOnParent();
}

void BKOkFollowsEdit(wxDialog* pDlg, int nId) {
  // Text events travel up from the field to the dialog. The state before the first change is not
  // set here; BKUpdateOk does that.
  pDlg->Bind(
      wxEVT_TEXT,
      [pDlg, nId](wxCommandEvent& event) {
        BKUpdateOk(pDlg, nId);
        event.Skip();
      },
      nId);
}

void BKUpdateOk(wxDialog* pDlg, int nId) {
  auto* pEdit = wxDynamicCast(pDlg->FindWindow(nId), wxTextCtrl);
  // A missing field counts as empty and disables OK; blanks count as text.
  pDlg->FindWindow(wxID_OK)->Enable(pEdit && !pEdit->IsEmpty());
}

void BKSelectAllOnFirstFocus(wxDialog* pDlg, int nId) {
  auto* pEdit = wxDynamicCast(pDlg->FindWindow(nId), wxTextCtrl);
  if (!pEdit) return;
  // Shared, so that the handler can change the flag although its captured copies are const.
  auto done = std::make_shared<bool>(false);
  pEdit->Bind(wxEVT_SET_FOCUS, [pEdit, done](wxFocusEvent& event) {
    event.Skip();
    if (*done) return;  // later clicks and tabs keep the toolkit's own behaviour
    *done = true;
    // The toolkit places the caret after the focus event has gone out: select once it has.
    pEdit->CallAfter([pEdit] { pEdit->SelectAll(); });
  });
}
