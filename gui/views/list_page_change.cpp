// 変更内容を表示: the change the survey kept of the first selected item, in
// its dialog. Opening the page from there counts as opening the item.

#include <wx/utils.h>

#include "app/message.h"
#include "gui/views/change_dlg.h"
#include "gui/views/list_view.h"

bool CFriendListView::SelectionHasChange() const {
  const long row = GetFirstSelected();
  if (row < 0 || !m_changeSource.m_hasChange) return false;
  const BKListRow& r = GetRow(row);
  return m_changeSource.m_hasChange(r.m_strFolder, r.m_item);
}

void CFriendListView::ShowPageChange() {
  const long row = GetFirstSelected();
  BKPageChange change;
  if (row < 0 || !m_changeSource.m_readChange ||
      !m_changeSource.m_readChange(GetRow(row).m_strFolder, GetRow(row).m_item, change)) {
    wxBell();
    return;
  }
  CChangeDlg dlg(wxGetTopLevelParent(this), GetRow(row).m_item.m_strTitle, change);
  dlg.ShowModal();
  if (dlg.PageOpened()) NoteOpened(row);
}
