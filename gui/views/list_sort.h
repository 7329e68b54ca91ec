#pragma once
// The list's order after a click on a column header: by that column, a second
// click on it the other way round. Rows that compare equal keep the store's
// order, so until the first click (and among equal cells) nothing moves. The
// order holds for the run: every folder shown afterwards is sorted the same way.

#include <cstddef>
#include <vector>

struct BKListRow;

// The rows' indices in sorted order by column (the identity for column -1).
// Titles and texts compare as folder names do (letter case not counting), the
// survey-target column puts targets first, the update time goes oldest first
// with no time before any.
std::vector<size_t> BKSortOrder(const std::vector<BKListRow>& rows, int column, bool ascending);
