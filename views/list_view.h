#pragma once
// The right pane: the items of the folder selected in the tree, one row each.
// It keeps no item data: every command reads the files again through the store.

#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "store/doc.h"
#include "store/item_commands.h"

class CFriendTreeView;

class CFriendListView : public wxListView, public BKDocObserver {
 public:
  enum { COL_TITLE, COL_TARGET, COL_UPDATE, COL_URL, COL_COMMENT };

  CFriendListView(wxWindow* parent, CBKDoc& doc);
  ~CFriendListView() override;

  // Columns and pictures.
  void OnInitialUpdate();
  // Refills the rows from the folder named by strings[0]; anything else leaves them.
  void OnUpdate(BKDocObserver* sender, long hint, const std::vector<std::string>& strings) override;

  // The folder selected in the tree; false when none is.
  bool GetCurrentFolderPath(std::string& path) const;
  bool InsertItemRow(const BKItem& item, int image, long row);
  int GetItemImage(const BKItem& item) const;

  // Item commands (views/item_commands.cpp).
  // Puts the value into the field of every selected item; false when it could
  // not run (nothing selected, no folder, a title refused).
  bool ChangeSelectedItems(BKItemField field, const BKFieldValue& value);
  // Shows a field's new value in the row's cell.
  void ShowItemField(long row, BKItemField field, const BKFieldValue& value);
  // The column that shows a field.
  static int ColumnOf(BKItemField field);

 private:
  void OnItemSetTarget(wxCommandEvent& event);
  void OnItemClearTarget(wxCommandEvent& event);
  void OnItemDelete(wxCommandEvent& event);
  void OnItemNew(wxCommandEvent& event);
  void OnItemProperty(wxCommandEvent& event);
  // The tree is the splitter's left pane; the list keeps no pointer to it.
  CFriendTreeView* GetTreeView() const;
  // The current folder and the selected rows' titles, for the store's item commands.
  BKItemSelection GetItemSelection() const;
  std::vector<long> GetSelectedRows() const;
  // Shows each value the store reports in the row it came from (rows as GetSelectedRows).
  BKItemShown RowShower(const std::vector<long>& rows);
  void OnOpenItem(wxListEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OpenFirstSelected();
  void OpenRow(long row);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnForwardToTree(wxCommandEvent& event);
  void OnUpdateForwardToTree(wxUpdateUIEvent& event);
  void OnUpdateItemCommand(wxUpdateUIEvent& event);

  CBKDoc& m_doc;
  // The first selected row when the mouse was last pressed below the rows; -1 for none.
  long m_nSelectedBeforePress = -1;

  wxDECLARE_EVENT_TABLE();
};
