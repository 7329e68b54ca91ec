// The list's item commands: mark or unmark survey targets, delete, create, and
// the item properties. The list reads its selection, the store's item commands
// do the work and tell what went wrong; the rows are only brought up to date.
// Among the updated pages the selected items may lie in several folders: each
// folder's share goes to the store as a selection of its own.

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/utils.h>

#include "app/message.h"
#include "gui/views/item_prop_dlg.h"
#include "gui/views/list_view.h"
#include "gui/views/new_item_dlg.h"
#include "store/item_commands.h"

namespace {
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
}  // namespace

std::vector<CFriendListView::BKFolderSelection> CFriendListView::GetFolderSelections() const {
  std::vector<BKFolderSelection> groups;
  const std::vector<long> rows = GetSelectedRows();
  if (!m_bUpdatedPages || rows.empty()) {
    BKFolderSelection one;
    one.m_selection.m_bHasFolder =
        m_bUpdatedPages || GetCurrentFolderPath(one.m_selection.m_strFolder);
    for (long row : rows) one.m_selection.m_titles.push_back(GetRow(row).m_item.m_strTitle);
    one.m_rows = rows;
    groups.push_back(std::move(one));
    return groups;
  }
  for (long row : rows) {
    const BKListRow& r = GetRow(row);
    BKFolderSelection* group = nullptr;
    for (BKFolderSelection& g : groups)
      if (g.m_selection.m_strFolder == r.m_strFolder) group = &g;
    if (!group) {
      groups.emplace_back();
      group = &groups.back();
      group->m_selection.m_bHasFolder = true;
      group->m_selection.m_strFolder = r.m_strFolder;
    }
    group->m_selection.m_titles.push_back(r.m_item.m_strTitle);
    group->m_rows.push_back(row);
  }
  return groups;
}

std::vector<long> CFriendListView::GetSelectedRows() const {
  std::vector<long> rows;
  for (long row = GetFirstSelected(); row >= 0; row = GetNextSelected(row)) rows.push_back(row);
  return rows;
}

int CFriendListView::ColumnOf(BKItemField field) {
  switch (field) {
    case BKItemField::title: return COL_TITLE;
    case BKItemField::target: return COL_TARGET;
    case BKItemField::url: return COL_URL;
    case BKItemField::comment: return COL_COMMENT;
  }
  return COL_TITLE;
}

void CFriendListView::ShowItemField(long row, BKItemField field, const BKFieldValue& value) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return;
  BKItem& item = m_rows[static_cast<size_t>(row)].m_item;
  switch (field) {
    case BKItemField::title: item.m_strTitle = value.m_strText; break;
    case BKItemField::target: item.m_bSearchTaisyo = value.m_bFlag ? 1 : 0; break;
    case BKItemField::url: item.m_strURL = value.m_strText; break;
    case BKItemField::comment: item.m_strComment = value.m_strText; break;
  }
  RefreshItem(row);
}

BKItemShown CFriendListView::RowShower(const std::vector<long>& rows) {
  return [this, rows](size_t index, BKItemField field, const BKFieldValue& value) {
    ShowItemField(rows[index], field, value);
  };
}

bool CFriendListView::ChangeSelectedItems(BKItemField field, const BKFieldValue& value) {
  for (BKFolderSelection& group : GetFolderSelections()) {
    if (BKChangeItems(m_doc, group.m_selection, field, value, RowShower(group.m_rows)) !=
        BKItemsResult::done)
      return false;
  }
  return true;
}

void CFriendListView::DeleteItems() {
  std::vector<long> rows;
  for (const BKFolderSelection& group : GetFolderSelections()) {
    if (BKDeleteItems(m_doc, group.m_selection) != BKItemsResult::done) return;
    rows.insert(rows.end(), group.m_rows.begin(), group.m_rows.end());
  }
  std::sort(rows.begin(), rows.end());
  // The rows go whether or not their files could be deleted.
  long removed = 0;
  for (long row : rows) {
    const long at = row - removed;
    m_rows.erase(m_rows.begin() + at);
    DeleteItem(at);
    ++removed;
  }
}

void CFriendListView::NewItem() {
  if (m_bUpdatedPages) {
    wxBell();
    return;
  }
  BKItemSelection selection;
  selection.m_bHasFolder = GetCurrentFolderPath(selection.m_strFolder);
  if (!BKCheckItemFolder(selection)) return;
  const std::string& folder = selection.m_strFolder;
  CNewItemDlg dlg(wxGetTopLevelParent(this));
  dlg.m_strTitle = "新しいアイテム";
  if (dlg.ShowModal() != wxID_OK) return;
  BKItem item;
  item.m_strTitle = dlg.m_strTitle;
  item.m_strURL = dlg.m_strURL;
  item.m_strComment = dlg.m_strComment;
  // The first row of the same title, letter case not counting.
  const wxString wanted = W(item.m_strTitle);
  long same = wxNOT_FOUND;
  for (size_t i = 0; i < m_rows.size() && same == wxNOT_FOUND; ++i)
    if (W(m_rows[i].m_item.m_strTitle).IsSameAs(wanted, false)) same = static_cast<long>(i);
  const std::string sameTitle =
      same == wxNOT_FOUND ? std::string() : m_rows[static_cast<size_t>(same)].m_item.m_strTitle;
  const BKNewItemResult result = BKCreateItem(m_doc, folder, item, sameTitle);
  if (result == BKNewItemResult::invalidName || result == BKNewItemResult::declined) return;
  // The row shows the new item even when it could not be written.
  if (same != wxNOT_FOUND) {
    m_rows.erase(m_rows.begin() + same);
    DeleteItem(same);
  }
  InsertItemRow(item, 0, GetItemCount());
}

void CFriendListView::ShowItemProperties() {
  std::vector<BKFolderSelection> groups = GetFolderSelections();
  BKItemSelection& first = groups.front().m_selection;
  if (BKCheckItemSelection(first, "アイテムが選択されていません") != BKItemsResult::done) return;
  const std::string path = first.m_strFolder + "\\" + first.m_titles.front();
  BKItem item;
  BKReadFirstItem(m_doc, first, item);

  CItemPropDlg dlg(wxGetTopLevelParent(this));
  dlg.SetItem(item);
  time_t created = 0;
  std::string fullPath;
  uint32_t size = 0;
  if (m_doc.GetItemFileInfo(path, created, fullPath, size))
    dlg.SetFileInfo(created, fullPath, size);
  if (dlg.ShowModal() != wxID_OK) return;

  BKItem edits;
  dlg.GetEdits(edits);
  // One title for items of several folders is refused as for several of one.
  if (groups.size() > 1 && edits.m_strTitle != item.m_strTitle) {
    BKMessageBox("ｱｲﾃﾑが変更できません");
    return;
  }
  for (BKFolderSelection& group : groups) {
    if (BKApplyItemEdits(m_doc, group.m_selection, item, edits, RowShower(group.m_rows)) !=
        BKItemsResult::done)
      return;
  }
}
