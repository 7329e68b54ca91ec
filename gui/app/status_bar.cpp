#include "gui/app/status_bar.h"

#include <wx/utils.h>

namespace {

// The message pane's text when nothing else is shown.
const wchar_t* const kReadyText = L"ﾚﾃﾞｨ";
const wchar_t* const kIndicatorTexts[4] = {L"ｶﾅ", L"CAP", L"NUM", L"SCRL"};

// The toolkit knows caps, num and scroll lock; there is no kana lock to ask
// about here, so that pane stays blank.
bool LockIsOn(int indicator) {
  switch (indicator) {
    case 1: return wxGetKeyState(WXK_CAPITAL);
    case 2: return wxGetKeyState(WXK_NUMLOCK);
    case 3: return wxGetKeyState(WXK_SCROLL);
    default: return false;
  }
}

}  // namespace

CBKStatusBar::CBKStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY) {
  int widths[5] = {-1, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) widths[i + 1] = GetTextExtent(kIndicatorTexts[i]).GetWidth() + 16;
  int styles[5] = {wxSB_FLAT, wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN};
  SetFieldsCount(5, widths);
  SetStatusStyles(5, styles);
  SetStatusText(kReadyText, 0);
  UpdateIndicators();
}

void CBKStatusBar::UpdateIndicators() {
  for (int i = 0; i < 4; ++i) {
    bool on = LockIsOn(i);
    if (m_bKnown && on == m_bLocks[i]) continue;
    m_bLocks[i] = on;
    SetStatusText(on ? wxString(kIndicatorTexts[i]) : wxString(), i + 1);
  }
  m_bKnown = true;
}
