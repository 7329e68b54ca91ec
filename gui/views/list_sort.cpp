/*
 * Orders the list's rows by one column and keeps that choice across refills. A header click sets
 * column and direction and calls ApplySort, which gets a permutation of row indices from
 * BKSortOrder, rebuilds m_rows by it and, if asked, carries selection and focus along. SetRows
 * runs the same step on newly filled rows.
 */
#include "gui/views/list_sort.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "gui/views/list_view.h"
#include "store/datetime.h"
#include "store/folder_walk.h"

namespace {

// Strictly less by the column, ascending.
bool Less(const BKListRow& a, const BKListRow& b, int column) {
  switch (column) {
    case CFriendListView::COL_TITLE: return BKNameLess(a.m_item.m_strTitle, b.m_item.m_strTitle);
    // A target counts as less than a non-target, so ascending puts targets first.
    case CFriendListView::COL_TARGET: return a.m_item.m_bSearchTaisyo && !b.m_item.m_bSearchTaisyo;
    case CFriendListView::COL_UPDATE: {
      const BKDateTime &x = a.m_item.m_stLastUpdate, &y = b.m_item.m_stLastUpdate;
      // Two empty times are equal: false both ways, as a strict ordering needs.
      if (x.IsEmpty() || y.IsEmpty()) return x.IsEmpty() && !y.IsEmpty();
      return !IsAtOrAfter(x, y);
    }
    case CFriendListView::COL_URL: return BKNameLess(a.m_item.m_strURL, b.m_item.m_strURL);
    case CFriendListView::COL_COMMENT:
      return BKNameLess(a.m_item.m_strComment, b.m_item.m_strComment);
    case CFriendListView::COL_FOLDER: return BKNameLess(a.m_strFolder, b.m_strFolder);
  }
  return false;
}

}  // namespace

std::vector<size_t> BKSortOrder(const std::vector<BKListRow>& rows, int column, bool ascending) {
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (column < 0) return order;
  // Descending swaps the operands, so equal rows still keep the store's order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Negating Less instead would call equal rows less than each other, which stable_sort does not
    // allow.
    return ascending ? Less(rows[a], rows[b], column) : Less(rows[b], rows[a], column);
  });
  return order;
}

void CFriendListView::OnColumnClick(wxListEvent& event) {
  if (event.GetColumn() < 0) return;
  m_bSortAscending = event.GetColumn() == m_nSortColumn ? !m_bSortAscending : true;
  m_nSortColumn = event.GetColumn();
  ApplySort(true);
}

void CFriendListView::ApplySort(bool keepSelection) {
  // The folder column can be gone while it is still the sort column; then no header carries the
  // arrow, but the rows are still sorted.
  if (m_nSortColumn >= 0 && m_nSortColumn < GetColumnCount())
    ShowSortIndicator(m_nSortColumn, m_bSortAscending);
  else
    RemoveSortIndicator();
  if (m_nSortColumn < 0) return;
  const std::vector<size_t> order = BKSortOrder(m_rows, m_nSortColumn, m_bSortAscending);
  std::vector<BKListRow> sorted;
  sorted.reserve(m_rows.size());
  for (size_t i : order) sorted.push_back(std::move(m_rows[i]));
  m_rows = std::move(sorted);
  // SetRows gets here before it sets the item count, so there are no rows to select yet.
  if (!keepSelection) return;
  // A virtual list selects by position: the selection follows its rows to their new places.
  std::vector<bool> selected(order.size());
  // Read by old position before any Select below changes it. With order {2, 0, 1}, a selected row
  // 0 ends up at position 1.
  for (long row = GetFirstSelected(); row >= 0; row = GetNextSelected(row))
    selected[static_cast<size_t>(row)] = true;
  const long focused = GetFocusedItem();
  for (size_t to = 0; to < order.size(); ++to) {
    const long row = static_cast<long>(to);
    if (selected[order[to]] != IsSelected(row)) Select(row, selected[order[to]]);
    if (focused >= 0 && order[to] == static_cast<size_t>(focused)) Focus(row);
  }
  Refresh();
}
