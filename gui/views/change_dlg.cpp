/*
 * Shows what changed on a page as one coloured list, removed lines before added ones, with a
 * button that opens the page. The constructor copies the lines into the list control and keeps the
 * address in m_strUrl for OnOpenPage, which leaves the dialog open and notes in m_bPageOpened that
 * the page was opened.
 */
#include "gui/views/change_dlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/message.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/launch.h"
#include "gui/widgets/ui_font.h"

namespace {

// Red and green that read on a light and on a dark theme alike.
const wxColour kRemoved(0xc0, 0x20, 0x20);
const wxColour kAdded(0x10, 0x80, 0x20);

// Each line goes in at the current end of the list, so the given order is kept and a second call
// continues below the first. The mark tells the two kinds apart without the colour.
void AddLines(wxListCtrl* list, const std::vector<std::string>& lines, const char* mark,
              const wxColour& colour) {
  for (const std::string& line : lines) {
    const long row =
        list->InsertItem(list->GetItemCount(), wxString::FromUTF8(mark) + wxString::FromUTF8(line));
    list->SetItemTextColour(row, colour);
  }
}

}  // namespace

CChangeDlg::CChangeDlg(wxWindow* parent, const std::string& title, const BKPageChange& change)
    : m_strUrl(change.m_strUrl) {
  Create(parent, wxID_ANY, BKText("変更内容"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  BKApplyDialogFont(this);

  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* page = new wxStaticText(this, IDC_PAGE,
                                wxString::FromUTF8(title) + L"\n" + wxString::FromUTF8(m_strUrl));
  main->Add(page, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  m_pLines = new wxListCtrl(this, IDC_LINES, wxDefaultPosition, wxSize(560, 300),
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
  // One headerless column, far wider than the 560 pixel list, so that long lines can be scrolled
  // to instead of being cut at the list's edge.
  m_pLines->AppendColumn(wxEmptyString, wxLIST_FORMAT_LEFT, 2000);
  // Taken out first, then put in: each kept in page order.
  AddLines(m_pLines, change.m_vecRemoved, "- ", kRemoved);
  AddLines(m_pLines, change.m_vecAdded, "+ ", kAdded);
  main->Add(m_pLines, 1, wxEXPAND | wxALL, 10);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* open = new wxButton(this, IDC_OPEN_PAGE, BKText("ページを開く(&O)"));
  open->Enable(!m_strUrl.empty());
  buttons->Add(open, 0, wxRIGHT, 6);
  buttons->AddStretchSpacer();
  auto* close = new wxButton(this, wxID_CANCEL, BKText("閉じる"));
  buttons->Add(close);
  main->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetDefaultItem(open);
  // Escape acts as the close button, whose wxID_CANCEL the dialog class handles itself, so no
  // handler is bound for it here.
  SetEscapeId(wxID_CANCEL);
  Bind(wxEVT_BUTTON, &CChangeDlg::OnOpenPage, this, IDC_OPEN_PAGE);

  SetSizerAndFit(main);
  CentreOnParent();
}

void CChangeDlg::OnOpenPage(wxCommandEvent&) {
  if (m_strUrl.empty()) return;
  BKOpenUrl(m_strUrl);
  m_bPageOpened = true;
}
