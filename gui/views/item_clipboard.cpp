// The list's clipboard: Ctrl+C puts the selected items' URLs on it, one a
// line; Ctrl+V makes an item of the URL on it in the current folder, named as
// the terminal's `add` names one (the readable URL), with the new-item
// command's rules and question for a title that is taken.

#include <wx/accel.h>
#include <wx/clipbrd.h>
#include <wx/utils.h>

#include "gui/views/list_view.h"
#include "gui/widgets/command_ids.h"
#include "import/bookmark_name.h"
#include "import/url_title.h"
#include "store/ascii_case.h"
#include "store/item_commands.h"

namespace {

// The first line that holds anything, without blanks at its ends; empty when
// that is no URL (a scheme, then ':', and no blank inside).
std::string UrlOfText(const std::string& text) {
  size_t start = 0;
  std::string line;
  while (start <= text.size() && line.empty()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    line = text.substr(start, end - start);
    const size_t first = line.find_first_not_of(" \t\r");
    line = first == std::string::npos
               ? std::string()
               : line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    start = end + 1;
  }
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || line.find_first_of(" \t") != std::string::npos)
    return {};
  for (size_t i = 0; i < colon; ++i) {
    const char c = line[i];
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alpha && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
      return {};
  }
  return line;
}

}  // namespace

void CFriendListView::SetClipboardKeys() {
  // On the list alone: the tree's label editor keeps the text field's own Ctrl+C and Ctrl+V.
  wxAcceleratorEntry keys[] = {
      {wxACCEL_CTRL, 'C', ID_COPY_URLS},
      {wxACCEL_CTRL, 'V', ID_PASTE_URL},
  };
  SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
}

bool CFriendListView::CopyUrls() {
  wxString text;
  for (long row = GetFirstSelected(); row >= 0; row = GetNextSelected(row))
    text << (text.empty() ? L"" : L"\n") << wxString::FromUTF8(GetRow(row).m_item.m_strURL);
  wxClipboardLocker clipboard;
  if (GetFirstSelected() < 0 || !clipboard ||
      !wxTheClipboard->SetData(new wxTextDataObject(text))) {
    wxBell();
    return false;
  }
  return true;
}

bool CFriendListView::PasteUrl() {
  wxTextDataObject data;
  {
    wxClipboardLocker clipboard;
    if (!clipboard || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) ||
        !wxTheClipboard->GetData(data))
      data.SetText(wxString());
  }
  BKItem item;
  item.m_strURL = UrlOfText(data.GetText().utf8_string());
  BKItemSelection selection;
  selection.m_bHasFolder = GetCurrentFolderPath(selection.m_strFolder);
  if (item.m_strURL.empty() || m_bUpdatedPages) {
    wxBell();
    return false;
  }
  if (!BKCheckItemFolder(selection)) return false;
  const std::string& folder = selection.m_strFolder;
  const std::string name = BKImportName(BKTitleFromUrl(item.m_strURL));
  if (!BKFitItemName(m_doc.DataDir(), folder, name, "", item.m_strTitle)) item.m_strTitle = name;

  long same = wxNOT_FOUND;
  for (size_t i = 0; i < m_rows.size() && same == wxNOT_FOUND; ++i)
    if (BKEqualsNoCase(m_rows[i].m_item.m_strTitle, item.m_strTitle)) same = static_cast<long>(i);
  const std::string sameTitle =
      same == wxNOT_FOUND ? std::string() : m_rows[static_cast<size_t>(same)].m_item.m_strTitle;
  const BKNewItemResult result = BKCreateItem(m_doc, folder, item, sameTitle);
  if (result != BKNewItemResult::created) return false;
  if (same != wxNOT_FOUND) {
    m_rows.erase(m_rows.begin() + same);
    DeleteItem(same);
  }
  const long row = GetItemCount();
  InsertItemRow(item, GetItemImage(item), row);
  for (long r = GetFirstSelected(); r >= 0; r = GetNextSelected(r)) Select(r, false);
  Select(row);
  ApplySort(true);
  EnsureVisible(GetFirstSelected());
  return true;
}
