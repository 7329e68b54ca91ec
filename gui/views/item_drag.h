#pragma once
// Moving items by dragging them from the list onto a folder in the tree; with
// Ctrl held they are copied. Each item file goes as it is, with the lines of
// other programs. An item of the same title in the target (letter case not
// counting) is replaced only after the new-item command's question; the items
// already in the target folder stay where they are.

#include <wx/dnd.h>
#include <wx/treebase.h>

class CFriendTreeView;
class CFriendListView;

// The tree's side: which folder is under the pointer, and the drop itself.
class CItemDropTarget : public wxDropTarget {
 public:
  CItemDropTarget(CFriendTreeView& tree, CFriendListView& list);

  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
  void OnLeave() override;
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;
  // The drop at a point of the tree, apart from the drag's data: the list's
  // selection goes to the folder there once the drag has ended (a question
  // may be asked). wxDragNone, with a beep, where there is no folder.
  wxDragResult Drop(wxCoord x, wxCoord y, wxDragResult def);

 private:
  void Highlight(const wxTreeItemId& node);

  CFriendTreeView& m_tree;
  CFriendListView& m_list;
  wxTreeItemId m_hHighlighted;
};

// Makes the tree the drop target of the list's items and starts a drag when
// the list reports one. Both panes outlive the connection.
void BKConnectItemDrag(CFriendTreeView& tree, CFriendListView& list);
