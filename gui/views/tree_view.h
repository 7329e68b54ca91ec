#pragma once
// The left pane: the bookmark folders as a tree under "BookMark", and above it
// the node of the updated pages, whose list gathers the items changed since the
// last survey from every folder. The selected node is the current folder (the
// updated pages are no folder); the import and survey commands and the item
// list reach it as their folder target. It offers the folder commands; the
// frame binds them.

#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "gui/views/folder_target.h"
#include "store/doc.h"

class CFriendTreeView : public wxTreeCtrl, public BKDocObserver, public BKFolderTarget {
 public:
  enum BKNodeKind { BK_NODE_ROOT, BK_NODE_FOLDER };

  CFriendTreeView(wxWindow* parent, CBKDoc& doc);
  ~CFriendTreeView() override;

  // Image list, then the tree filled from disk.
  void OnInitialUpdate();
  // Rebuilds the whole tree from disk when a sender is given; nothing otherwise.
  void OnUpdate(BKDocObserver* sender, long hint, const std::vector<std::string>& strings) override;

  // The selected node, its folder path in `path`; an invalid id (path untouched)
  // when none is, or the updated pages are selected.
  wxTreeItemId GetSelectedFolderPath(std::string& path) const;
  // The node of the whole collection, "BookMark" (the tree's top folder).
  wxTreeItemId GetBookMarkItem() const;
  // The node of the updated pages, above "BookMark".
  wxTreeItemId GetUpdatedPagesItem() const { return m_hUpdatedPages; }
  bool IsUpdatedPages(const wxTreeItemId& node) const {
    return node.IsOk() && node == m_hUpdatedPages;
  }
  // Fills the list with what the selected node holds; false when nothing is selected.
  bool ShowSelectionInList();
  // Puts the ancestors' texts, "BookMark" first, each followed by '\', in front of `text`.
  bool GetParentPath(std::string& text, const wxTreeItemId& node) const;
  wxTreeItemId InsertFolderItem(const wxTreeItemId& parent, const std::string& text,
                                BKNodeKind kind);
  // The new folder's node, or an invalid id after a cancel or a failure (messages shown).
  wxTreeItemId CreateFolderWithDialog(const std::string& caption, const std::string& name);

  // The folder target.
  BKSelected SelectedFolder(std::string& path) const override;
  bool NewFolderWithDialog(const std::string& caption, const std::string& proposal,
                           std::string& path) override;
  void RefreshFolders() override { OnUpdate(this, 0, {}); }
  bool RefreshItems() override { return ShowSelectionInList(); }

  // The folder commands (the menu bar's while this pane is active, and the pop-up's).
  // True when they apply: the updated pages are no folder to make in, delete,
  // sum up or survey below.
  bool HoldsFolderCommands() const { return !IsUpdatedPages(GetSelection()); }
  void NewFolder();
  void DeleteFolder();
  void ShowFolderProperties();

  // Moving a folder by dragging (tree_drag.cpp). DropFolder is the drop itself,
  // apart from the mouse: false when the drop is refused (a beep) or the move
  // failed (messages); the tree changes only after the disk did.
  bool DropFolder(const wxTreeItemId& drag, const wxTreeItemId& drop);
  // A copy of node with its branch under newParent, in name order among the
  // children; the children of node are moved along, node itself is left.
  wxTreeItemId CopyBranch(const wxTreeItemId& node, const wxTreeItemId& newParent);
  // True when node is ancestor or lies below it.
  bool IsDescendantOf(const wxTreeItemId& node, const wxTreeItemId& ancestor) const;

  // The toolkit's tree selects the root on idle whenever nothing is selected;
  // here "nothing selected" is a state of its own (after start-up and every
  // rebuild), so that selection is refused.
  void OnInternalIdle() override;

 private:
  void OnSelChanging(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  // F2 edits the selected folder's label; Delete is the menu's folder delete.
  void OnKeyDown(wxKeyEvent& event);
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);
  void OnBeginDrag(wxTreeEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnEndDrag(wxTreeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  // The folder path of a node: its ancestors' texts and its own, joined by '\'.
  std::string GetFolderPath(const wxTreeItemId& node) const;
  // The node under a point in window coordinates (on its label or icon), else none.
  wxTreeItemId NodeAt(const wxPoint& point) const;

  CBKDoc& m_doc;
  bool m_bInIdle = false;
  wxTreeItemId m_hUpdatedPages;
  // Drag state: the dragged node (set while a drag is under way) and the last
  // node passed over (none at the start).
  wxTreeItemId m_hDragItem;
  wxTreeItemId m_hDropItem;

  wxDECLARE_EVENT_TABLE();
};
