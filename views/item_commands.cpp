// The list's item commands: mark or unmark survey targets, delete, create, and
// the item properties. Each reads the files again through the store; the rows
// are only brought up to date for display.

#include <vector>

#include "app/message.h"
#include "store/file_error.h"
#include "store/item_rename.h"
#include "views/item_prop_dlg.h"
#include "views/list_view.h"
#include "views/new_item_dlg.h"

namespace {
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
}  // namespace

bool CFriendListView::GetCommandFolder(std::string& folder) const {
  if (GetCurrentFolderPath(folder)) return true;
  BKMessageBox("ﾌｫﾙﾀﾞが選択されていません");
  return false;
}

// Enabled whenever they reach this view: from the menu bar that is only while
// the list is the active pane (the frame routes there), from the pop-up always.
void CFriendListView::OnUpdateItemCommand(wxUpdateUIEvent& event) { event.Enable(true); }

void CFriendListView::OnItemSetTarget(wxCommandEvent&) {
  ChangeSelectedItems(BKF_TARGET, BKFieldValue::Flag(true));
}

void CFriendListView::OnItemClearTarget(wxCommandEvent&) {
  ChangeSelectedItems(BKF_TARGET, BKFieldValue::Flag(false));
}

void CFriendListView::ShowItemField(long row, int field, const BKFieldValue& value) {
  if (field == BKF_TARGET)
    SetItem(row, COL_TARGET, value.m_bFlag ? L"○" : L"×");
  else
    SetItem(row, field, W(value.m_strText));
}

bool CFriendListView::ChangeSelectedItems(int field, const BKFieldValue& value) {
  if (GetSelectedItemCount() == 0) {
    BKMessageBox("変更するアイテムを指定して下さい");
    return false;
  }
  std::string folder;
  if (!GetCommandFolder(folder)) return false;
  // One title for several items would be one file for all of them.
  if (field == BKF_TITLE && GetSelectedItemCount() > 1) return false;

  for (long row = 0; row < GetItemCount(); ++row) {
    if (!IsSelected(row)) continue;
    const std::string title = GetItemText(row, COL_TITLE).utf8_string();
    const std::string path = folder + "\\" + title;
    if (field != BKF_TITLE) {
      // Read again under the lock and only this field changed, so that what a
      // survey or another edit wrote meanwhile stays.
      const BKItemUpdate result = m_doc.UpdateItem(
          path, [&](BKItem& item) { return BKApplyItemField(item, field, value); });
      if (result == BKItemUpdate::vanished) {
        // Said as a read of the file said it; the item is not made again.
        BKFileError error;
        error.m_cause = BKFileCause::fileNotFound;
        error.m_strFileName = BKItemFullPath(path);
        BKShowOpenError(error);
      }
      if (result == BKItemUpdate::written || result == BKItemUpdate::unchanged)
        ShowItemField(row, field, value);
      continue;
    }
    if (value.m_strText == title) continue;
    // A new title is a new file: written first, the old one removed after.
    BKRenameResult result = BKRenameItem(m_doc, folder, title, value.m_strText);
    if (result != BKRenameResult::renamed && result != BKRenameResult::oldKept) return false;
    ShowItemField(row, field, value);
  }
  return true;
}

void CFriendListView::OnItemDelete(wxCommandEvent&) {
  if (GetSelectedItemCount() == 0) {
    BKMessageBox("削除するアイテムを指定して下さい");
    return;
  }
  std::string folder;
  if (!GetCommandFolder(folder)) return;
  std::vector<long> rows;
  for (long row = 0; row < GetItemCount(); ++row) {
    if (!IsSelected(row)) continue;
    m_doc.DeleteItem(folder + "\\" + GetItemText(row, COL_TITLE).utf8_string());
    rows.push_back(row);
  }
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
  std::string folder;
  if (!GetCommandFolder(folder)) return;
  CNewItemDlg dlg(wxGetTopLevelParent(this));
  dlg.m_strTitle = "新しいアイテム";
  if (dlg.ShowModal() != wxID_OK) return;
  if (!BKIsValidName(dlg.m_strTitle)) {
    BKMessageBox(std::string(BKInvalidNameChars) + "はアイテム名に使用できません");
    return;
  }
  std::string replaced;
  long same = FindItem(-1, W(dlg.m_strTitle));
  if (same != wxNOT_FOUND) {
    if (BKMessageBox("同名のアイテムが存在します。上書きしますか？", BKIcon::information,
                     BKButtons::okCancel) != BKAnswer::ok)
      return;
    replaced = GetItemText(same, COL_TITLE).utf8_string();
    DeleteItem(same);
  }
  BKItem item;
  item.m_strTitle = dlg.m_strTitle;
  item.m_strURL = dlg.m_strURL;
  item.m_strComment = dlg.m_strComment;
  if (!m_doc.WriteItem(folder + "\\" + item.m_strTitle, item))
    BKMessageBox("ｱｲﾃﾑを作成できませんでした");
  else if (!replaced.empty())
    // File names differ in case here, so writing did not replace the old file.
    BKRemoveReplacedItem(m_doc, folder, replaced, item.m_strTitle);
  InsertItemRow(item, 0, GetItemCount());
}

void CFriendListView::OnItemProperty(wxCommandEvent&) {
  long row = GetFirstSelected();
  if (row < 0) {
    BKMessageBox("アイテムが選択されていません");
    return;
  }
  std::string folder;
  if (!GetCommandFolder(folder)) return;
  const std::string path = folder + "\\" + GetItemText(row, COL_TITLE).utf8_string();
  BKItem item;
  if (!m_doc.ReadItem(path, item)) BKMessageBox(path + "が取得できませんでした");

  CItemPropDlg dlg(wxGetTopLevelParent(this));
  dlg.SetItem(item);
  time_t created = 0;
  std::string fullPath;
  uint32_t size = 0;
  if (m_doc.GetItemFileInfo(path, created, fullPath, size)) dlg.SetFileInfo(created, fullPath, size);
  if (dlg.ShowModal() != wxID_OK) return;

  BKItem edits;
  dlg.GetEdits(edits);
  const struct {
    int m_nField;
    const std::string& m_strNow;
    const std::string& m_strBefore;
  } fields[] = {
      {BKF_TITLE, edits.m_strTitle, item.m_strTitle},
      {BKF_URL, edits.m_strURL, item.m_strURL},
      {BKF_COMMENT, edits.m_strComment, item.m_strComment},
  };
  for (const auto& f : fields) {
    if (f.m_strNow == f.m_strBefore) continue;
    if (!ChangeSelectedItems(f.m_nField, BKFieldValue::Text(f.m_strNow))) {
      BKMessageBox("ｱｲﾃﾑが変更できません");
      return;
    }
  }
}
