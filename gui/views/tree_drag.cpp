// Moving a folder by dragging its node onto another folder's node. The tree
// control draws the drag feedback itself; this file keeps the drop target
// and does the move.

#include <wx/utils.h>

#include "app/message.h"
#include "store/folder_walk.h"
#include "gui/views/tree_view.h"

void CFriendTreeView::OnBeginDrag(wxTreeEvent& event) {
  // The updated pages are no folder to move.
  m_hDragItem = IsUpdatedPages(event.GetItem()) ? wxTreeItemId() : event.GetItem();
  m_hDropItem = wxTreeItemId();
  if (m_hDragItem.IsOk()) event.Allow();
}

wxTreeItemId CFriendTreeView::NodeAt(const wxPoint& point) const {
  int flags = 0;
  wxTreeItemId node = HitTest(point, flags);
  return (flags & wxTREE_HITTEST_ONITEM) ? node : wxTreeItemId();
}

void CFriendTreeView::OnMouseMove(wxMouseEvent& event) {
  // Over no node the last one found stays the target, so a release outside
  // the tree still drops there.
  if (m_hDragItem.IsOk()) {
    wxTreeItemId node = NodeAt(event.GetPosition());
    if (node.IsOk()) m_hDropItem = node;
  }
  event.Skip();
}

void CFriendTreeView::OnEndDrag(wxTreeEvent& event) {
  if (!m_hDragItem.IsOk()) return;
  // A release without a motion event over the last node still counts there.
  wxTreeItemId node = NodeAt(event.GetPoint());
  if (node.IsOk()) m_hDropItem = node;
  wxTreeItemId drag = m_hDragItem, drop = m_hDropItem;
  m_hDragItem = m_hDropItem = wxTreeItemId();
  DropFolder(drag, drop);
}

bool CFriendTreeView::DropFolder(const wxTreeItemId& drag, const wxTreeItemId& drop) {
  // Nowhere, onto itself, into its own branch (BookMark's branch is the whole
  // collection), where it already is, or to or from the updated pages: nothing to do.
  if (!drag.IsOk() || !drop.IsOk() || IsDescendantOf(drop, drag) || GetItemParent(drag) == drop ||
      IsUpdatedPages(drag) || IsUpdatedPages(drop) || drag == GetBookMarkItem()) {
    wxBell();
    return false;
  }
  const std::string source = GetFolderPath(drag);
  const std::string target = GetFolderPath(drop) + "\\" + GetItemText(drag).utf8_string();
  // The disk first: a failed move leaves the tree as it is, so no node ever
  // stands where its folder is not.
  if (!m_doc.MoveFolder(source, target)) {
    BKMessageBox("ﾌｫﾙﾀﾞの移動に失敗しました");
    return false;
  }
  // The current folder moves along when it lies in the branch: keep it
  // selected under its new place.
  std::vector<wxString> selectedBelow;
  wxTreeItemId selected = GetSelection();
  bool followSelection = selected.IsOk() && IsDescendantOf(selected, drag);
  for (wxTreeItemId n = selected; followSelection && n != drag; n = GetItemParent(n))
    selectedBelow.push_back(GetItemText(n));

  wxTreeItemId copy = CopyBranch(drag, drop);
  Delete(drag);
  if (followSelection && copy.IsOk()) {
    wxTreeItemId n = copy;
    for (auto it = selectedBelow.rbegin(); it != selectedBelow.rend() && n.IsOk(); ++it) {
      wxTreeItemIdValue cookie;
      wxTreeItemId child = GetFirstChild(n, cookie);
      while (child.IsOk() && GetItemText(child) != *it) child = GetNextChild(n, cookie);
      n = child;
    }
    if (n.IsOk()) SelectItem(n);
  }
  return true;
}

wxTreeItemId CFriendTreeView::CopyBranch(const wxTreeItemId& node, const wxTreeItemId& newParent) {
  const wxString text = GetItemText(node);
  const std::string key = text.utf8_string();
  // Name order, the order of the store's listings and so of a rebuilt tree.
  wxTreeItemId previous;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(newParent, cookie); c.IsOk();
       c = GetNextChild(newParent, cookie)) {
    if (BKNameLess(key, GetItemText(c).utf8_string())) break;
    previous = c;
  }
  wxTreeItemId copy = previous.IsOk() ? InsertItem(newParent, previous, text, GetItemImage(node),
                                                   GetItemImage(node, wxTreeItemIcon_Selected))
                                      : PrependItem(newParent, text, GetItemImage(node),
                                                    GetItemImage(node, wxTreeItemIcon_Selected));
  SetItemImage(copy, GetItemImage(node, wxTreeItemIcon_SelectedExpanded),
               wxTreeItemIcon_SelectedExpanded);
  for (wxTreeItemIdValue childCookie;;) {
    wxTreeItemId child = GetFirstChild(node, childCookie);
    if (!child.IsOk()) break;
    CopyBranch(child, copy);
    Delete(child);
  }
  return copy;
}

bool CFriendTreeView::IsDescendantOf(const wxTreeItemId& node, const wxTreeItemId& ancestor) const {
  for (wxTreeItemId n = node; n.IsOk(); n = GetItemParent(n))
    if (n == ancestor) return true;
  return false;
}
