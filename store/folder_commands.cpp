/*
 * Checks, creates and renames folders on behalf of the user, addressing them by parent path and
 * name. The name is tested before the document is asked anything, and the outcome comes back as a
 * BKFolderResult. A refused result means that nothing was attempted, a failed one that the
 * document could not carry out the change.
 */
#include "store/folder_commands.h"

#include "app/message.h"

namespace {

// parentRel may be empty (the name is then a top-level path).
std::string Child(const std::string& parentRel, const std::string& name) {
  return parentRel.empty() ? name : parentRel + "\\" + name;
}

}  // namespace

bool BKCheckFolderName(const std::string& name) {
  if (BKIsValidName(name)) return true;
  BKMessageBox(std::string(BKInvalidNameChars) + "はﾌｫﾙﾀﾞ名に使用できません");
  return false;
}

// Compares the bare name exactly, so a folder called BookMark is refused under any parent.
// BKRenameFolder does not ask this itself.
bool BKMayRenameFolder(const std::string& name) {
  if (name != "BookMark") return true;
  BKMessageBox("BookMarkは編集出来ません");
  return false;
}

BKFolderResult BKCheckNewFolder(const CBKDoc& doc, const std::string& parentRel,
                                const std::string& name, bool existOk) {
  if (!BKCheckFolderName(name)) return BKFolderResult::invalidName;
  const std::string rel = Child(parentRel, name);
  // With existOk, a folder already there is no obstacle, so only the building of the full path is
  // tested below.
  if (!existOk) return doc.CheckFolderPath(rel) ? BKFolderResult::done : BKFolderResult::refused;
  std::string full;
  if (doc.FullPath(rel, full)) return BKFolderResult::done;
  BKMessageBox("ﾌｫﾙﾀﾞ名が長すぎます");
  return BKFolderResult::refused;
}

BKFolderResult BKCreateChildFolder(const CBKDoc& doc, const std::string& parentRel,
                                   const std::string& name, bool existOk) {
  if (!BKCheckFolderName(name)) return BKFolderResult::invalidName;
  // The store tells why first (too long, there already, a bad path).
  if (doc.CreateFolder(Child(parentRel, name), existOk)) return BKFolderResult::done;
  BKMessageBox("ﾌｫﾙﾀﾞ" + name + "は作成できませんでした");
  return BKFolderResult::failed;
}

BKFolderResult BKRenameFolder(const CBKDoc& doc, const std::string& parentRel,
                              const std::string& oldName, const std::string& newName) {
  if (!BKCheckFolderName(newName)) return BKFolderResult::invalidName;
  // The same name again is no change; the check below would call it taken.
  if (newName == oldName) return BKFolderResult::unchanged;
  if (!doc.CheckFolderPath(Child(parentRel, newName))) {
    BKMessageBox("ﾌｫﾙﾀﾞ名を変更できませんでした");
    return BKFolderResult::refused;
  }
  // Both paths share parentRel, so only the last component changes. The move can still fail after
  // the check passed.
  if (!doc.MoveFolder(Child(parentRel, oldName), Child(parentRel, newName))) {
    BKMessageBox("ﾃﾞｨｽｸ書き込み中にｴﾗｰが発生しました");
    return BKFolderResult::failed;
  }
  return BKFolderResult::done;
}
