// The item list's side of the last survey's record: "更新されたページ" lists
// the record's pages the user has not opened yet, read off the window's
// thread; opening one from any list takes it off and notes it in the record;
// and until a survey of this run, those pages carry the updated picture in
// their folders too, so that a window started after a terminal survey shows
// what that survey found.

#include <utility>

#include "gui/views/app_state.h"
#include "gui/views/list_view.h"
#include "store/item_image.h"

void CFriendListView::StartRecordPages() {
  if (m_pPagesLoader) return;
  m_pPagesLoader = std::make_unique<CUpdatedPagesLoader>(
      *this, m_doc.DataDir(), m_appState.m_strRecordPath,
      [this](BKRecordPages&& pages) { OnRecordPages(std::move(pages)); });
  // The folders' pictures need the record before the node is ever chosen.
  m_pPagesLoader->Load();
}

bool CFriendListView::LoadingUpdatedPages() const {
  return m_pPagesLoader && m_pPagesLoader->Loading();
}

int CFriendListView::GetRowImage(const BKItem& item, const std::string& folder) const {
  const int image = GetItemImage(item);
  if (image != BK_IMAGE_PLAIN || m_appState.m_bSearchedSinceStart) return image;
  return m_unopened.Contains(folder, item) ? BK_IMAGE_UPDATED : image;
}

void CFriendListView::ShowUpdatedPages() {
  ShowFolderColumn(true);
  m_bUpdatedPages = true;
  SetRows({});
  StartRecordPages();
  m_pPagesLoader->Load();
}

void CFriendListView::OnRecordPages(BKRecordPages&& pages) {
  m_unopened.Assign(pages);
  if (m_bUpdatedPages) {
    std::vector<BKListRow> rows;
    rows.reserve(pages.m_vecItems.size());
    for (BKUpdatedItem& page : pages.m_vecItems)
      rows.push_back({std::move(page.m_item), std::move(page.m_strFolder), BK_IMAGE_UPDATED});
    SetRows(std::move(rows));
    return;
  }
  // A folder's rows shown before the record arrived get their pictures now.
  bool changed = false;
  for (BKListRow& row : m_rows) {
    const int image = GetRowImage(row.m_item, row.m_strFolder);
    changed = changed || image != row.m_nImage;
    row.m_nImage = image;
  }
  if (changed) Refresh();
}

void CFriendListView::NoteOpened(long row) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return;
  BKListRow& opened = m_rows[static_cast<size_t>(row)];
  // Marked even when the record has not been read yet: the worker writes
  // the mark before any later read.
  if (m_pPagesLoader) m_pPagesLoader->MarkOpened(opened.m_strFolder, opened.m_item.m_strTitle);
  m_unopened.Remove(opened.m_strFolder, opened.m_item);
  if (m_bUpdatedPages) {
    m_rows.erase(m_rows.begin() + row);
    DeleteItem(row);
    return;
  }
  opened.m_nImage = GetRowImage(opened.m_item, opened.m_strFolder);
  RefreshItem(row);
}
