#pragma once
// The font of the program's dialogs: IPA P Gothic 9 pt, the metric twin of the
// font the dialogs were laid out with, else the desktop's GUI font.

#include <wx/font.h>

class wxWindow;

wxFont BKGetDialogFont();
// Sets the dialog font on a window before its children are created, so they inherit it.
void BKApplyDialogFont(wxWindow* pWnd);
