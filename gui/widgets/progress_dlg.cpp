#include "gui/widgets/progress_dlg.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "gui/widgets/ui_font.h"

namespace {

constexpr size_t kStatusLines = 2;

// `text` broken into lines no wider than `width` wherever it must (Japanese
// text and URLs have no spaces to break at): each line as many characters as
// fit, one at least. A survey redraws ten times a second, so each line's end
// is found by halving rather than by measuring every character.
std::vector<wxString> Wrap(const wxWindow* pCtrl, const wxString& text, int width) {
  const size_t length = text.length();
  auto fits = [&](size_t start, size_t end) {
    return pCtrl->GetTextExtent(text.Mid(start, end - start)).GetWidth() <= width;
  };
  std::vector<wxString> lines;
  for (size_t start = 0; start < length;) {
    size_t low = start + 1, high = length;
    if (fits(start, high)) low = high;
    while (low < high) {
      const size_t mid = (low + high + 1) / 2;
      if (fits(start, mid))
        low = mid;
      else
        high = mid - 1;
    }
    lines.push_back(text.Mid(start, low - start));
    start = low;
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// The whole status line on the control's lines; one too long for them loses
// its middle (of a URL, mostly), so its start and its end still show.
wxString StatusLines(const wxWindow* pCtrl, const wxString& text) {
  const int width = pCtrl->GetClientSize().GetWidth();
  auto keeping = [&text](size_t keep) {
    return keep >= text.length()
               ? text
               : text.Left((keep + 1) / 2) + wxString(L"…") + text.Right(keep / 2);
  };
  auto fits = [&](size_t keep) { return Wrap(pCtrl, keeping(keep), width).size() <= kStatusLines; };
  // The most characters that fit, found by halving unless the whole text does.
  size_t low = 0, high = text.length();
  if (fits(high)) low = high;
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  const wxString shown = keeping(low);
  wxString joined;
  for (const wxString& line : Wrap(pCtrl, shown, width))
    joined += (joined.empty() ? wxString() : wxString(L"\n")) + line;
  return joined;
}

}  // namespace

// The window itself. Every way of closing it (button, Esc, Enter on the
// default button, close box) only raises the cancel flag: the survey run
// decides when the window goes.
class CProgressWnd : public wxDialog {
 public:
  CProgressWnd(BKProgress& progress, const std::function<void()>& cancelHook, wxWindow* pOwner,
               const std::string& title)
      : m_progress(progress), m_cancelHook(cancelHook) {
    if (!Create(pOwner, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)) {
      return;
    }
    m_bCreated = true;
    BKApplyDialogFont(this);
    // Laid out in dialog units like the original template (186 × 79).
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(size(186, 79));
    // Two lines above the percentage: a status line with an address or a URL
    // is longer than the window is wide (see StatusLines).
    new wxStaticText(this, CProgressDlg::IDC_STATUS, wxEmptyString, at(13, 6), size(158, 16),
                     wxST_NO_AUTORESIZE);
    new wxStaticText(this, CProgressDlg::IDC_PERCENT, L" 0 %", at(85, 23), size(18, 8),
                     wxST_NO_AUTORESIZE);
    auto* pBar = new wxGauge(this, CProgressDlg::IDC_PROGRESS, 100, at(15, 34), size(154, 13));
    // Probes run side by side: which one ended last, below the bar.
    new wxStaticText(this, CProgressDlg::IDC_DONE, wxEmptyString, at(13, 48), size(158, 8),
                     wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    pBar->SetValue(0);
    auto* pCancel =
        new wxButton(this, wxID_CANCEL, wxString::FromUTF8("ｷｬﾝｾﾙ"), at(67, 58), size(50, 14));
    pCancel->SetDefault();
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CProgressWnd::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CProgressWnd::OnClose, this);
  }

  bool IsCreated() const { return m_bCreated; }

 private:
  void Cancel() {
    m_progress.Cancel();
    if (m_cancelHook) m_cancelHook();
  }
  void OnCancel(wxCommandEvent&) { Cancel(); }
  void OnClose(wxCloseEvent& event) {
    Cancel();
    if (event.CanVeto())
      event.Veto();
    else
      event.Skip();  // the application is going down: let the window go
  }

  BKProgress& m_progress;
  const std::function<void()>& m_cancelHook;  // the dialog's, which outlives the window
  bool m_bCreated = false;
};

BKProgressState BKProgressStateOf(const BKProgress& progress) {
  return BKProgressState{progress.GetProgress(), progress.m_nDone, progress.m_nTotal,
                         progress.m_strLastDone, progress.GetStatusLine()};
}

CProgressDlg::CProgressDlg(BKProgress& progress, wxWindow* pOwner, std::string title, BKFeed feed)
    : m_progress(progress), m_feed(feed), m_pRequestedOwner(pOwner), m_strTitle(std::move(title)) {
  if (m_feed == BKFeed::watch) m_progress.AddObserver(*this);
}

CProgressDlg::~CProgressDlg() {
  Destroy();
  if (m_feed == BKFeed::watch) m_progress.RemoveObserver(*this);
}

void CProgressDlg::SetCancelHook(std::function<void()> hook) { m_cancelHook = std::move(hook); }

bool CProgressDlg::Show() {
  if (m_pWnd) return true;
  wxWindow* pOwner = m_pRequestedOwner;
  if (!pOwner && wxTheApp) pOwner = wxTheApp->GetTopWindow();
  m_pOwner = pOwner;
  if (pOwner && pOwner->IsEnabled()) {
    pOwner->Disable();
    m_bOwnerDisabled = true;
  }
  auto* pWnd = new CProgressWnd(m_progress, m_cancelHook, pOwner, m_strTitle);
  if (!pWnd->IsCreated()) {
    delete pWnd;
    GiveOwnerInputBack();
    return false;
  }
  m_pWnd = pWnd;
  // At the owner's client origin, not centred.
  pWnd->Move(pOwner ? pOwner->ClientToScreen(wxPoint(0, 0)) : wxPoint(0, 0));
  pWnd->wxDialog::Show(true);
  return true;
}

void CProgressDlg::Destroy() {
  // The owner first, so that it is enabled when the focus goes back to it.
  GiveOwnerInputBack();
  if (m_pWnd) {
    wxWindow* pWnd = m_pWnd;
    m_pWnd = nullptr;
    pWnd->Destroy();
  }
}

void CProgressDlg::GiveOwnerInputBack() {
  if (m_bOwnerDisabled && m_pOwner) m_pOwner->Enable();
  m_bOwnerDisabled = false;
}

void CProgressDlg::OnProgressChanged(const BKProgress& progress) {
  // The work holds the thread between its notifications: this is where
  // clicks, keys and repaints get through.
  if (wxTheApp) wxTheApp->Yield(true);
  ShowState(BKProgressStateOf(progress));
}

void CProgressDlg::OnWaiting(const BKProgress&) {
  // Servers are slow: clicks, keys and repaints still get through.
  if (wxTheApp) wxTheApp->Yield(true);
}

void CProgressDlg::OnStatusLineChanged(const BKProgress& progress) {
  ShowState(BKProgressStateOf(progress));
}

void CProgressDlg::ShowState(const BKProgressState& state) {
  if (!m_pWnd) return;
  const int nPos = state.m_nPos;
  if (auto* pBar = wxDynamicCast(m_pWnd->FindWindow(IDC_PROGRESS), wxGauge))
    pBar->SetValue(std::clamp(nPos, m_nLower, m_nUpper) - m_nLower);
  if (wxWindow* pPercent = m_pWnd->FindWindow(IDC_PERCENT)) {
    wxString text = wxString::FromUTF8(BKProgressPercentText(nPos, m_nLower, m_nUpper));
    if (pPercent->GetLabel() != text) pPercent->SetLabel(text);
  }
  auto* pDone = wxDynamicCast(m_pWnd->FindWindow(IDC_DONE), wxStaticText);
  if (pDone && state.m_nDone > 0) {
    wxString text = wxString::Format(L"%d/%d  ", state.m_nDone, state.m_nTotal) +
                    wxString::FromUTF8(state.m_strLastDone);
    if (pDone->GetLabelText() != text) pDone->SetLabelText(text);
  }
  if (auto* pStatus = wxDynamicCast(m_pWnd->FindWindow(IDC_STATUS), wxStaticText)) {
    wxString text = StatusLines(pStatus, wxString::FromUTF8(state.m_strStatusLine));
    if (pStatus->GetLabelText() != text) pStatus->SetLabelText(text);
  }
}
