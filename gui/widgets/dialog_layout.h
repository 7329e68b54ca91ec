#pragma once
// Building blocks of the program's small dialogs: labelled edits in a grid, the
// OK / ｷｬﾝｾﾙ button row, and an OK button that follows a name field.

#include <initializer_list>

#include <wx/string.h>

class wxBoxSizer;
class wxDialog;
class wxFlexGridSizer;
class wxTextCtrl;
class wxValidator;
class wxWindow;

// A UTF-8 label.
inline wxString BKText(const char* utf8) { return wxString::FromUTF8(utf8); }

// A two-column grid (labels, growing controls).
wxFlexGridSizer* BKMakeFieldGrid();

// Adds a label and an edit (its validator exchanges the text) to the grid.
wxTextCtrl* BKAddEditRow(wxWindow* pParent, wxFlexGridSizer* pGrid, const char* label, int nId,
                         const wxValidator& validator, long style = 0);

// Gives the label column of every grid the width of the widest label among
// them, so that grids stacked in one dialog line up.
void BKAlignLabelColumns(std::initializer_list<wxFlexGridSizer*> grids);

// Puts the button row (OK, the default button, and when bCancel "ｷｬﾝｾﾙ",
// right-aligned) below the content of pMain, fits the dialog to it and centres
// it on its parent.
void BKFinishDialog(wxDialog* pDlg, wxBoxSizer* pMain, bool bCancel);

// OK follows the edit nId from its first change on: enabled while it holds text.
void BKOkFollowsEdit(wxDialog* pDlg, int nId);
// Enables OK when the edit nId holds text, disables it when it is empty.
void BKUpdateOk(wxDialog* pDlg, int nId);

// The first time the edit nId gets the focus its whole text is selected, so
// typing replaces a proposed name (as the in-place rename does); later focus
// changes keep the toolkit's own behaviour.
void BKSelectAllOnFirstFocus(wxDialog* pDlg, int nId);
