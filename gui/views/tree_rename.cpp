// Renaming a folder by editing its label in the tree. The store renames it on
// disk (BKRenameFolder); the label changes only when that worked.

#include <wx/textctrl.h>

#include "app/message.h"
#include "store/folder_commands.h"
#include "gui/views/tree_view.h"

namespace {

constexpr unsigned long kMaxLabelChars = 260;

}  // namespace

void CFriendTreeView::OnBeginLabelEdit(wxTreeEvent& event) {
  if (IsUpdatedPages(event.GetItem()) ||
      !BKMayRenameFolder(GetItemText(event.GetItem()).utf8_string())) {
    event.Veto();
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
  // A refused name is said before a missing parent, as it always was.
  if (!BKCheckFolderName(name)) {
    event.Veto();
    return;
  }
  std::string parentPath;
  if (!GetParentPath(parentPath, node)) {
    event.Veto();
    BKMessageBox("親ﾌｫﾙﾀﾞを取得できません");
    return;
  }
  if (!parentPath.empty()) parentPath.pop_back();  // the trailing '\'
  switch (BKRenameFolder(m_doc, parentPath, GetItemText(node).utf8_string(), name)) {
    case BKFolderResult::done: SetItemText(node, wxString::FromUTF8(name)); return;
    case BKFolderResult::unchanged: return;
    default: event.Veto();
  }
}
