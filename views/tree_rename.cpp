// Renaming a folder by editing its label in the tree. The disk is renamed
// first; the label changes only when that worked.

#include <wx/textctrl.h>

#include "app/message.h"
#include "views/tree_view.h"

namespace {

constexpr unsigned long kMaxLabelChars = 260;

}  // namespace

void CFriendTreeView::OnBeginLabelEdit(wxTreeEvent& event) {
  // The root's name is the store's anchor, and a folder called like it would
  // be mistaken for it; neither is renamed.
  if (GetItemText(event.GetItem()).utf8_string() == "BookMark") {
    event.Veto();
    BKMessageBox("BookMarkは編集出来ません");
    return;
  }
  // The editor is made after this event; limit it once it is there.
  CallAfter([this] {
    if (wxTextCtrl* editor = GetEditControl()) editor->SetMaxLength(kMaxLabelChars);
  });
}

void CFriendTreeView::OnEndLabelEdit(wxTreeEvent& event) {
  if (event.IsEditCancelled()) return;
  wxTreeItemId node = event.GetItem();
  if (!node.IsOk()) node = GetSelection();
  const std::string name = event.GetLabel().utf8_string();
  if (!BKIsValidName(name)) {
    event.Veto();
    BKMessageBox(std::string(BKInvalidNameChars) + "はﾌｫﾙﾀﾞ名に使用できません");
    return;
  }
  std::string parentPath;
  if (!GetParentPath(parentPath, node)) {
    event.Veto();
    BKMessageBox("親ﾌｫﾙﾀﾞを取得できません");
    return;
  }
  const std::string old = GetItemText(node).utf8_string();
  // The same name again is no change; the check below would call it taken.
  if (name == old) return;
  // A change of letter case alone is a real rename: the file system tells
  // the two names apart, so the check finds nothing at the new one.
  if (!m_doc.CheckFolderPath(parentPath + name)) {
    event.Veto();
    BKMessageBox("ﾌｫﾙﾀﾞ名を変更できませんでした");
    return;
  }
  if (!m_doc.MoveFolder(parentPath + old, parentPath + name)) {
    event.Veto();
    BKMessageBox("ﾃﾞｨｽｸ書き込み中にｴﾗｰが発生しました");
    return;
  }
  SetItemText(node, wxString::FromUTF8(name));
}
