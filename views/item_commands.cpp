// The list's item commands: mark or unmark survey targets, delete, create, and
// the item properties. The list reads its selection, the store's item commands
// do the work and tell what went wrong; the rows are only brought up to date.

#include <vector>

#include "app/message.h"
#include "store/item_commands.h"
#include "views/item_prop_dlg.h"
#include "views/list_view.h"
#include "views/new_item_dlg.h"

namespace {
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
}  // namespace

BKItemSelection CFriendListView::GetItemSelection() const {
  BKItemSelection selection;
  selection.m_bHasFolder = GetCurrentFolderPath(selection.m_strFolder);
  for (long row = GetFirstSelected(); row >= 0; row = GetNextSelected(row))
    selection.m_titles.push_back(GetItemText(row, COL_TITLE).utf8_string());
  return selection;
}

std::vector<long> CFriendListView::GetSelectedRows() const {
  std::vector<long> rows;
  for (long row = GetFirstSelected(); row >= 0; row = GetNextSelected(row)) rows.push_back(row);
  return rows;
}

// Enabled whenever they reach this view: from the menu bar that is only while
// the list is the active pane (the frame routes there), from the pop-up always.
void CFriendListView::OnUpdateItemCommand(wxUpdateUIEvent& event) { event.Enable(true); }

void CFriendListView::OnItemSetTarget(wxCommandEvent&) {
  ChangeSelectedItems(BKItemField::target, BKFieldValue::Flag(true));
}

void CFriendListView::OnItemClearTarget(wxCommandEvent&) {
  ChangeSelectedItems(BKItemField::target, BKFieldValue::Flag(false));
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
  if (field == BKItemField::target)
    SetItem(row, COL_TARGET, value.m_bFlag ? L"○" : L"×");
  else
    SetItem(row, ColumnOf(field), W(value.m_strText));
}

BKItemShown CFriendListView::RowShower(const std::vector<long>& rows) {
  return [this, rows](size_t index, BKItemField field, const BKFieldValue& value) {
    ShowItemField(rows[index], field, value);
  };
}

bool CFriendListView::ChangeSelectedItems(BKItemField field, const BKFieldValue& value) {
  BKItemSelection selection = GetItemSelection();
  return BKChangeItems(m_doc, selection, field, value, RowShower(GetSelectedRows())) ==
         BKItemsResult::done;
}

void CFriendListView::OnItemDelete(wxCommandEvent&) {
  const std::vector<long> rows = GetSelectedRows();
  if (BKDeleteItems(m_doc, GetItemSelection()) != BKItemsResult::done) return;
  // The rows go whether or not their files could be deleted.
  long removed = 0;
  for (long row : rows) {
    if (DeleteItem(row - removed))
      ++removed;
    else
      BKMessageBox("削除に失敗しました");
  }
}

void CFriendListView::OnItemNew(wxCommandEvent&) {
  const BKItemSelection selection = GetItemSelection();
  if (!BKCheckItemFolder(selection)) return;
  const std::string& folder = selection.m_strFolder;
  CNewItemDlg dlg(wxGetTopLevelParent(this));
  dlg.m_strTitle = "新しいアイテム";
  if (dlg.ShowModal() != wxID_OK) return;
  BKItem item;
  item.m_strTitle = dlg.m_strTitle;
  item.m_strURL = dlg.m_strURL;
  item.m_strComment = dlg.m_strComment;
  const long same = FindItem(-1, W(item.m_strTitle));
  const std::string sameTitle =
      same == wxNOT_FOUND ? std::string() : GetItemText(same, COL_TITLE).utf8_string();
  const BKNewItemResult result = BKCreateItem(m_doc, folder, item, sameTitle);
  if (result == BKNewItemResult::invalidName || result == BKNewItemResult::declined) return;
  // The row shows the new item even when it could not be written.
  if (same != wxNOT_FOUND) DeleteItem(same);
  InsertItemRow(item, 0, GetItemCount());
}

void CFriendListView::OnItemProperty(wxCommandEvent&) {
  BKItemSelection selection = GetItemSelection();
  if (BKCheckItemSelection(selection, "アイテムが選択されていません") != BKItemsResult::done)
    return;
  const std::string path = selection.m_strFolder + "\\" + selection.m_titles.front();
  BKItem item;
  BKReadFirstItem(m_doc, selection, item);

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
  BKApplyItemEdits(m_doc, selection, item, edits, RowShower(GetSelectedRows()));
}
