#include "gui/views/list_view.h"

#include <utility>

#include <wx/imaglist.h>
#include <wx/menu.h>

#include "app/message.h"
#include "gui/views/folder_target.h"
#include "gui/views/popup_menus.h"
#include "gui/views/app_state.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/icons.h"
#include "gui/widgets/launch.h"
#include "store/datetime.h"
#include "store/item_image.h"

wxBEGIN_EVENT_TABLE(CFriendListView, wxListView)
  EVT_LIST_ITEM_ACTIVATED(wxID_ANY, CFriendListView::OnOpenItem)
  EVT_CONTEXT_MENU(CFriendListView::OnContextMenu)
  EVT_LIST_COL_CLICK(wxID_ANY, CFriendListView::OnColumnClick)
wxEND_EVENT_TABLE()

namespace {

struct Column {
  const wchar_t* m_szHeader;
  int m_nWidth;
};
const Column kColumns[] = {
    {L"名前", 200}, {L"調査対象", 60}, {L"更新日時", 0}, {L"URL", 130}, {L"コメント", 100},
};
// What a report cell keeps free around its text (the list's margins and
// the room it keeps before cutting a text short), with a little to spare.
constexpr int kCellPadding = 16;

}  // namespace

CFriendListView::CFriendListView(wxWindow* parent, CBKDoc& doc, const BKFolderTarget& folders,
                                 const BKAppState& appState)
    : wxListView(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
      m_doc(doc),
      m_folders(folders),
      m_appState(appState) {
  m_doc.AddView(this);
  // The rows live in an inner window, which keeps its mouse events to itself.
  GetTargetWindow()->Bind(wxEVT_LEFT_DOWN, &CFriendListView::OnLeftDown, this);
  GetTargetWindow()->Bind(wxEVT_LEFT_DCLICK, &CFriendListView::OnDoubleClick, this);
  // The inner window hands its keys to the list first.
  Bind(wxEVT_KEY_DOWN, &CFriendListView::OnKeyDown, this);
  SetClipboardKeys();
}

void CFriendListView::OnKeyDown(wxKeyEvent& event) {
  int id = 0;
  if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_F2) id = ID_PROPERTY;
  if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_DELETE) id = ID_ITEM_DELETE;
  // The toolkit's list starts with the first row current though unselected,
  // so its first Down would land on the second row.
  if (!id && event.GetKeyCode() == WXK_DOWN && GetSelectedItemCount() == 0 && GetItemCount() > 0) {
    Select(0);
    Focus(0);
    return;
  }
  if (!id) return event.Skip();
  if (GetSelectedItemCount() == 0) return;
  // The menu's way, through the frame's table: its rule and its question.
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(this);
  wxGetTopLevelParent(this)->ProcessWindowEvent(command);
}

CFriendListView::~CFriendListView() { m_doc.RemoveView(this); }

void CFriendListView::OnInitialUpdate() {
  // A second set-up keeps the columns it made the first time.
  if (GetColumnCount() == 0) {
    for (const Column& column : kColumns)
      AppendColumn(column.m_szHeader, wxLIST_FORMAT_LEFT, column.m_nWidth);
    // The update time is what the program is for: never clipped, in whatever font is in use.
    SetColumnWidth(COL_UPDATE, GetTextExtent(L"2026/12/10 10:00:00").GetWidth() + kCellPadding);
  }
  AssignImageList(BKMakeImageList({300, 301, 302}, 32), wxIMAGE_LIST_NORMAL);
  AssignImageList(BKMakeImageList({300, 301, 302}, 24), wxIMAGE_LIST_SMALL);
  StartRecordPages();
}

void CFriendListView::OnUpdate(BKDocObserver*, long hint, const std::vector<std::string>& strings) {
  std::vector<BKListRow> rows;
  if (hint == HINT_UPDATED_PAGES) {
    ShowUpdatedPages();
    return;
  }
  if (strings.empty()) return;
  const std::string folder = strings.front();
  ShowFolderColumn(false);
  m_bUpdatedPages = false;
  BKItemList items;
  if (m_doc.ReadFolderItems(folder, items)) {
    rows.reserve(items.size());
    for (BKItem& item : items) {
      const int image = GetRowImage(item, folder);
      rows.push_back({std::move(item), folder, image});
    }
  }
  SetRows(std::move(rows));
}

void CFriendListView::SetRows(std::vector<BKListRow> rows) {
  // Rows of the last folder must not stay selected in the next one.
  DeleteAllItems();
  m_rows = std::move(rows);
  ApplySort(false);
  SetItemCount(static_cast<long>(m_rows.size()));
  Refresh();
}

void CFriendListView::ShowFolderColumn(bool show) {
  const bool shown = GetColumnCount() > COL_FOLDER;
  if (show && !shown && GetColumnCount() == COL_FOLDER)
    AppendColumn(L"ﾌｫﾙﾀﾞ", wxLIST_FORMAT_LEFT, 160);
  else if (!show && shown)
    DeleteColumn(COL_FOLDER);
}

wxString CFriendListView::OnGetItemText(long row, long column) const {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return wxString();
  const BKListRow& r = m_rows[static_cast<size_t>(row)];
  switch (column) {
    case COL_TITLE: return wxString::FromUTF8(r.m_item.m_strTitle);
    case COL_TARGET: return r.m_item.m_bSearchTaisyo ? L"○" : L"×";
    case COL_UPDATE: {
      std::string update;
      FormatStoredTime(r.m_item.m_stLastUpdate, update);
      return wxString::FromUTF8(update);
    }
    case COL_URL: return wxString::FromUTF8(r.m_item.m_strURL);
    case COL_COMMENT: return wxString::FromUTF8(r.m_item.m_strComment);
    case COL_FOLDER: return wxString::FromUTF8(r.m_strFolder);
  }
  return wxString();
}

int CFriendListView::OnGetItemImage(long row) const {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return -1;
  return m_rows[static_cast<size_t>(row)].m_nImage;
}

bool CFriendListView::InsertItemRow(const BKItem& item, int image, long row) {
  if (row < 0 || static_cast<size_t>(row) > m_rows.size()) return false;
  std::string folder;
  GetCurrentFolderPath(folder);
  m_rows.insert(m_rows.begin() + row, BKListRow{item, folder, image});
  SetItemCount(static_cast<long>(m_rows.size()));
  RefreshItems(row, static_cast<long>(m_rows.size()) - 1);
  return true;
}

int CFriendListView::GetItemImage(const BKItem& item) const {
  return BKGetItemImage(item, m_appState.m_strLastSearch, m_appState.m_bSearchedSinceStart != 0);
}

bool CFriendListView::GetCurrentFolderPath(std::string& path) const {
  return !m_bUpdatedPages && m_folders.SelectedFolder(path) == BKSelected::folder;
}

void CFriendListView::OnOpenItem(wxListEvent&) { OpenFirstSelected(); }

void CFriendListView::OnLeftDown(wxMouseEvent& event) {
  // A press below the rows clears the selection before a double click's
  // second press arrives: remember what it was.
  int flags = 0;
  m_nSelectedBeforePress =
      HitTest(event.GetPosition(), flags) == wxNOT_FOUND ? GetFirstSelected() : -1;
  event.Skip();
}

void CFriendListView::OnDoubleClick(wxMouseEvent& event) {
  // A row's own double click arrives as its activation; below the rows only this one does.
  int flags = 0;
  if (HitTest(event.GetPosition(), flags) == wxNOT_FOUND && m_nSelectedBeforePress >= 0 &&
      m_nSelectedBeforePress < GetItemCount())
    OpenRow(m_nSelectedBeforePress);
  event.Skip();
}

void CFriendListView::OpenFirstSelected() {
  // The first selected row, which need not be the one clicked on.
  long row = GetFirstSelected();
  if (row >= 0) OpenRow(row);
}

void CFriendListView::OpenRow(long row) {
  const std::string& url = m_rows[static_cast<size_t>(row)].m_item.m_strURL;
  if (url.empty()) {
    BKMessageBox("URLがありません");
    return;
  }
  BKOpenUrl(url);
  NoteOpened(row);
}

void CFriendListView::OnContextMenu(wxContextMenuEvent& event) {
  wxMenu* menu = BKCreateListPopup();
  wxPoint at = event.GetPosition();
  PopupMenu(menu, at == wxDefaultPosition ? at : ScreenToClient(at));
  delete menu;
}
