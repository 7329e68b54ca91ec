#pragma once
// Building blocks of the program's small dialogs: labelled edits in a grid and
// the OK / ｷｬﾝｾﾙ button row.

#include <wx/string.h>

class wxFlexGridSizer;
class wxSizer;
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

// OK (the default button) and, when bCancel, "ｷｬﾝｾﾙ", right-aligned.
wxSizer* BKMakeButtonRow(wxWindow* pParent, bool bCancel);
