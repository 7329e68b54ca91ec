/*
 * Checks the selection, then works through its titles one at a time, addressing each item as
 * folder, backslash, title. Field edits run BKApplyItemField inside CBKDoc::UpdateItem, while
 * title edits go through BKRenameItem. The selection is changed along the way: a renamed item's
 * new title is stored back, and BKApplyItemEdits relies on this when it calls BKChangeItems again
 * for the next field.
 */
#include "store/item_commands.h"

#include "app/message.h"
#include "store/file_error.h"
#include "store/item_rename.h"

bool BKCheckItemFolder(const BKItemSelection& selection) {
  if (selection.m_bHasFolder) return true;
  BKMessageBox("ﾌｫﾙﾀﾞが選択されていません");
  return false;
}

BKItemsResult BKCheckItemSelection(const BKItemSelection& selection,
                                   const std::string& noneMessage) {
  if (selection.m_titles.empty()) {
    BKMessageBox(noneMessage);
    return BKItemsResult::noneSelected;
  }
  return BKCheckItemFolder(selection) ? BKItemsResult::done : BKItemsResult::noFolder;
}

bool BKReadFirstItem(const CBKDoc& doc, const BKItemSelection& selection, BKItem& item) {
  // front() needs at least one title, so the caller must have ruled out an empty selection.
  const std::string path = selection.m_strFolder + "\\" + selection.m_titles.front();
  if (doc.ReadItem(path, item)) return true;
  BKMessageBox(path + "が取得できませんでした");
  return false;
}

BKItemsResult BKChangeItems(const CBKDoc& doc, BKItemSelection& selection, BKItemField field,
                            const BKFieldValue& value, const BKItemShown& shown) {
  const BKItemsResult checked = BKCheckItemSelection(selection, "変更するアイテムを指定して下さい");
  if (checked != BKItemsResult::done) return checked;
  // One title for several items would be one file for all of them.
  if (field == BKItemField::title && selection.m_titles.size() > 1) return BKItemsResult::refused;

  for (size_t i = 0; i < selection.m_titles.size(); ++i) {
    // A reference, because a rename below writes the new title back into the selection.
    std::string& title = selection.m_titles[i];
    const std::string path = selection.m_strFolder + "\\" + title;
    if (field != BKItemField::title) {
      const BKItemUpdate result =
          doc.UpdateItem(path, [&](BKItem& item) { return BKApplyItemField(item, field, value); });
      if (result == BKItemUpdate::vanished) {
        // Said as a read of the file said it; the item is not made again.
        BKFileError error;
        error.m_cause = BKFileCause::fileNotFound;
        error.m_strFileName = doc.ItemFullPath(path);
        BKShowOpenError(error);
      }
      // An unchanged item is reported too, since it holds the value already. Other results skip
      // the callback, but the loop goes on and still ends in done.
      if (result == BKItemUpdate::written || result == BKItemUpdate::unchanged)
        shown(i, field, value);
      continue;
    }
    // Neither renamed nor reported: the title is already the wanted one.
    if (value.m_strText == title) continue;
    // A new title is a new file: written first, the old one removed after.
    const BKRenameResult result = BKRenameItem(doc, selection.m_strFolder, title, value.m_strText);
    // With oldKept the item goes on under its new title just as with renamed; any other result
    // ends the command.
    if (result != BKRenameResult::renamed && result != BKRenameResult::oldKept)
      return BKItemsResult::refused;
    title = value.m_strText;
    shown(i, field, value);
  }
  return BKItemsResult::done;
}

BKItemsResult BKApplyItemEdits(const CBKDoc& doc, BKItemSelection& selection, const BKItem& before,
                               const BKItem& edits, const BKItemShown& shown) {
  // Title comes first, so the URL and comment steps look for the item under its new name. With two
  // items selected and both title and URL edited, the title step returns refused and the URL is
  // not written to either.
  const struct {
    BKItemField m_field;
    const std::string& m_strNow;
    const std::string& m_strBefore;
  } fields[] = {
      {BKItemField::title, edits.m_strTitle, before.m_strTitle},
      {BKItemField::url, edits.m_strURL, before.m_strURL},
      {BKItemField::comment, edits.m_strComment, before.m_strComment},
  };
  for (const auto& f : fields) {
    if (f.m_strNow == f.m_strBefore) continue;
    const BKItemsResult result =
        BKChangeItems(doc, selection, f.m_field, BKFieldValue::Text(f.m_strNow), shown);
    if (result != BKItemsResult::done) {
      BKMessageBox("ｱｲﾃﾑが変更できません");
      return result;
    }
  }
  return BKItemsResult::done;
}

BKItemsResult BKDeleteItems(const CBKDoc& doc, const BKItemSelection& selection) {
  const BKItemsResult checked = BKCheckItemSelection(selection, "削除するアイテムを指定して下さい");
  if (checked != BKItemsResult::done) return checked;
  // One deletion does not depend on another, so done means that each title was tried.
  for (const std::string& title : selection.m_titles)
    doc.DeleteItem(selection.m_strFolder + "\\" + title);
  return BKItemsResult::done;
}

BKNewItemResult BKCreateItem(const CBKDoc& doc, const std::string& folderRel, const BKItem& item,
                             const std::string& sameTitle) {
  // Comes before the overwrite question, so nobody is asked about a title that would be turned
  // down anyway.
  if (!BKIsValidName(item.m_strTitle)) {
    BKMessageBox(std::string(BKInvalidNameChars) + "はアイテム名に使用できません");
    return BKNewItemResult::invalidName;
  }
  if (!sameTitle.empty() &&
      BKMessageBox("同名のアイテムが存在します。上書きしますか？", BKIcon::information,
                   BKButtons::okCancel) != BKAnswer::ok) {
    return BKNewItemResult::declined;
  }
  if (!doc.WriteItem(folderRel + "\\" + item.m_strTitle, item)) {
    BKMessageBox("ｱｲﾃﾑを作成できませんでした");
    return BKNewItemResult::writeFailed;
  }
  // Titles differing in case are two file names, so the write left the old file.
  if (!sameTitle.empty()) BKRemoveReplacedItem(doc, folderRel, sameTitle, item.m_strTitle);
  return BKNewItemResult::created;
}
