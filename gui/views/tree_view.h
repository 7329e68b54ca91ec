#pragma once
// The left pane: the bookmark folders as a tree under "BookMark", and above it
// the node of the updated pages, whose list gathers the items changed since the
// last survey from every folder. It carries the folder commands and hosts the
// survey, import and log commands, which the item list passes on to it. The
// selected node is the current folder; the updated pages are no folder.

#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "store/doc.h"

struct BKAppState;
struct BKSurveyContext;

class CFriendTreeView : public wxTreeCtrl, public BKDocObserver {
 public:
  enum BKNodeKind { BK_NODE_ROOT, BK_NODE_FOLDER };

  // survey: what the survey commands run with; appState: where a survey's end
  // is marked (both owned by the frame, outlive the view).
  CFriendTreeView(wxWindow* parent, CBKDoc& doc, const BKSurveyContext& survey,
                  BKAppState& appState);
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
  // One survey over the folders; true when it ended normally and the list was refreshed.
  bool RunSurvey(const std::vector<std::string>& folders);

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
  // Commands; the item list passes the survey, import and log commands on
  // through this view's event handler. The imports live in import/gui/.
  void OnFolderDelete(wxCommandEvent& event);
  void OnFolderNew(wxCommandEvent& event);
  void OnFolderProperty(wxCommandEvent& event);
  void OnImportFavorites(wxCommandEvent& event);
  void OnImportNetscape(wxCommandEvent& event);
  void OnSurveyAll(wxCommandEvent& event);
  void OnSurveyFromSelected(wxCommandEvent& event);
  void OnShowLog(wxCommandEvent& event);
  void OnUpdateAvailable(wxUpdateUIEvent& event);
  void OnSelChanging(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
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
  const BKSurveyContext& m_survey;
  BKAppState& m_appState;
  bool m_bInIdle = false;
  wxTreeItemId m_hUpdatedPages;
  // Drag state: the dragged node (set while a drag is under way) and the last
  // node passed over (none at the start).
  wxTreeItemId m_hDragItem;
  wxTreeItemId m_hDropItem;

  wxDECLARE_EVENT_TABLE();
};
