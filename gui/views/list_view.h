#pragma once
// The right pane: the items of the folder selected in the tree, one row each,
// or the updated pages of every folder. A virtual list: it keeps the records
// as read and formats only the rows on screen. Every command reads the files
// again through the store. It offers the item commands; the frame binds them.

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "store/doc.h"
#include "store/item_commands.h"
#include "gui/views/page_change.h"
#include "gui/views/updated_pages.h"

class BKFolderTarget;
struct BKAppState;

// A listed item: the record as read, the folder that holds it and its picture.
struct BKListRow {
  BKItem m_item;
  std::string m_strFolder;
  int m_nImage = 0;
};

class CFriendListView : public wxListView, public BKDocObserver {
 public:
  enum { COL_TITLE, COL_TARGET, COL_UPDATE, COL_URL, COL_COMMENT, COL_FOLDER };
  // Update hints: the folder named by strings[0], or the updated pages of all folders.
  enum : long { HINT_FOLDER = 0, HINT_UPDATED_PAGES = 1 };

  // folders: where the current folder is selected (the tree); appState: what
  // the pictures depend on (owned by the frame); both outlive the list.
  CFriendListView(wxWindow* parent, CBKDoc& doc, const BKFolderTarget& folders,
                  const BKAppState& appState);
  ~CFriendListView() override;

  // Columns and pictures.
  void OnInitialUpdate();
  // Refills the rows from the folder named by strings[0], or with the updated
  // pages for HINT_UPDATED_PAGES; anything else leaves them.
  void OnUpdate(BKDocObserver* sender, long hint, const std::vector<std::string>& strings) override;

  // The folder selected in the tree; false when none is (or the updated pages are shown).
  bool GetCurrentFolderPath(std::string& path) const;
  // True while the rows are the updated pages of every folder.
  bool ShowsUpdatedPages() const { return m_bUpdatedPages; }
  // The record behind a row (rows as the control counts them).
  const BKListRow& GetRow(long row) const { return m_rows[static_cast<size_t>(row)]; }
  bool InsertItemRow(const BKItem& item, int image, long row);
  int GetItemImage(const BKItem& item) const;
  // The picture of an item listed in folder: before a survey of this run, the
  // last record's unopened items are marked updated too.
  int GetRowImage(const BKItem& item, const std::string& folder) const;
  // The last record is being read for the updated pages (list_record_pages.cpp).
  bool LoadingUpdatedPages() const;

  // 変更内容を表示 (list_page_change.cpp): where kept changes are found (the
  // frame's), whether the first selected item has one, and its dialog.
  void SetPageChangeSource(BKPageChangeSource source) { m_changeSource = std::move(source); }
  bool SelectionHasChange() const;
  void ShowPageChange();

  // Item commands (item_commands.cpp): the menu bar's while this pane is
  // active, and the pop-up's.
  // The first selected item's URL in the browser, as a double click does.
  void OpenSelectedItem() { OpenFirstSelected(); }
  void SetTargets(bool target) {
    ChangeSelectedItems(BKItemField::target, BKFieldValue::Flag(target));
  }
  void DeleteItems();
  void NewItem();
  void ShowItemProperties();
  // The updated pages are no folder to make an item in.
  bool MayMakeItem() const { return !m_bUpdatedPages; }
  // The clipboard (item_clipboard.cpp), on Ctrl+C and Ctrl+V in the list: the
  // selected items' URLs, one a line; a new item in the current folder of the
  // URL on the clipboard. False (a beep or the store's message) when there is
  // nothing to copy, no URL to paste, no folder, or the item was not made.
  bool CopyUrls();
  bool PasteUrl();
  // The selected items moved (copy: copied) into folder, after a drag onto its
  // node in the tree (item_drag.cpp); the rows are read again after a move.
  // True when any item moved.
  bool DropSelectedItems(const std::string& folder, bool copy);
  // Puts the value into the field of every selected item; false when it could
  // not run (nothing selected, no folder, a title refused).
  bool ChangeSelectedItems(BKItemField field, const BKFieldValue& value);
  // Shows a field's new value in the row's cell.
  void ShowItemField(long row, BKItemField field, const BKFieldValue& value);
  // The column that shows a field.
  static int ColumnOf(BKItemField field);

 protected:
  wxString OnGetItemText(long row, long column) const override;
  int OnGetItemImage(long row) const override;

 private:
  // The selected rows of one folder, as the store's item commands take them.
  struct BKFolderSelection {
    BKItemSelection m_selection;
    std::vector<long> m_rows;
  };

  void SetRows(std::vector<BKListRow> rows);
  void SetClipboardKeys();
  // Adds or removes the folder column as the rows come from one folder or from all.
  void ShowFolderColumn(bool show);
  // The selected rows grouped by their folder, in row order; one group (maybe
  // without titles) when the rows come from one folder or nothing is selected.
  std::vector<BKFolderSelection> GetFolderSelections() const;
  std::vector<long> GetSelectedRows() const;
  // Shows each value the store reports in the row it came from (rows as GetSelectedRows).
  BKItemShown RowShower(const std::vector<long>& rows);
  void OnOpenItem(wxListEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  // F2 opens the item properties (the title is renamed there); Delete is the
  // menu's item delete.
  void OnKeyDown(wxKeyEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OpenFirstSelected();
  void OpenRow(long row);
  void OnContextMenu(wxContextMenuEvent& event);
  // Sorting by a header click (list_sort.cpp). ApplySort puts the rows in the
  // chosen order and shows it on the header; keepSelection moves the selection
  // along with its rows.
  void OnColumnClick(wxListEvent& event);
  void ApplySort(bool keepSelection);
  // The updated pages (list_record_pages.cpp): the rows emptied and the
  // record read off the window's thread; its pages shown when they arrive.
  void StartRecordPages();
  void ShowUpdatedPages();
  void OnRecordPages(BKRecordPages&& pages);
  // An opened row leaves the updated pages; the record notes it.
  void NoteOpened(long row);

  CBKDoc& m_doc;
  const BKFolderTarget& m_folders;
  const BKAppState& m_appState;
  std::vector<BKListRow> m_rows;
  bool m_bUpdatedPages = false;
  // The column a header click sorts by (list_sort.h), -1 for the store's order.
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;
  // The first selected row when the mouse was last pressed below the rows; -1 for none.
  long m_nSelectedBeforePress = -1;
  // The last record's unopened pages as last read, and their reader.
  BKUnopenedPages m_unopened;
  std::unique_ptr<CUpdatedPagesLoader> m_pPagesLoader;
  BKPageChangeSource m_changeSource;

  wxDECLARE_EVENT_TABLE();
};
