/*
 * Chooses the dialog font, IPAPGothic at 9 points or else the system's GUI font, and sets it on a
 * window.
 */
#include "gui/widgets/ui_font.h"

#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/window.h>

wxFont BKGetDialogFont() {
  // The choice is made on the first call and kept.
  static const wxFont font = [] {
    const wxString face = L"IPAPGothic";
    if (wxFontEnumerator::IsValidFacename(face)) {
      wxFont ipa(wxFontInfo(9).FaceName(face));
      if (ipa.IsOk()) return ipa;
    }
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  }();
  return font;
}

void BKApplyDialogFont(wxWindow* pWnd) { pWnd->SetFont(BKGetDialogFont()); }
