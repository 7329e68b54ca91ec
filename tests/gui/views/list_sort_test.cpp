// A click on a column header sorts the list by that column, a second click the
// other way round; the header shows which. The order holds for every folder
// shown afterwards, and the selection stays with its rows.

#include <string>
#include <vector>

#include "gui/main_window_fixture.h"

namespace {

using Strings = std::vector<std::string>;

constexpr BKDateTime kOld{2000, 1, 0, 1, 12, 0, 0, 0};
constexpr BKDateTime kNew{2000, 1, 0, 3, 12, 0, 0, 0};

class ListSortTest : public BKMainWindowFixture {
 protected:
  Strings Titles() {
    Strings titles;
    for (long row = 0; row < List()->GetItemCount(); ++row) titles.push_back(Cell(row, 0));
    return titles;
  }
  void ClickHeader(int column) {
    wxListEvent event(wxEVT_LIST_COL_CLICK, List()->GetId());
    event.SetEventObject(List());
    event.m_col = column;
    List()->ProcessWindowEvent(event);
    BKGuiTest::Pump();
  }
  Strings Selected() {
    Strings titles;
    for (long row = List()->GetFirstSelected(); row >= 0; row = List()->GetNextSelected(row))
      titles.push_back(Cell(row, 0));
    return titles;
  }
};

TEST_F(ListSortTest, HeaderClicksSortAndReverseAndTheOrderHoldsForTheRun) {
  MakeFolders({"A", "B"});
  WriteItem("BookMark\\A", "b", "http://127.0.0.1/z", 0, kNew);
  WriteItem("BookMark\\A", "A", "http://127.0.0.1/y", 1, {});
  WriteItem("BookMark\\A", "c", "http://127.0.0.1/x", 1, kOld);
  WriteItem("BookMark\\B", "x", "http://127.0.0.1/1", 1, kNew);
  WriteItem("BookMark\\B", "y", "http://127.0.0.1/2", 1, kOld);
  Open();
  Select(Node("A"));
  // Until the first click: the store's order, no arrow on any header.
  EXPECT_EQ(Titles(), (Strings{"A", "b", "c"}));
  EXPECT_EQ(List()->GetSortIndicator(), -1);

  List()->Select(1);  // "b"
  ClickHeader(CFriendListView::COL_URL);
  EXPECT_EQ(Titles(), (Strings{"c", "A", "b"}));
  EXPECT_EQ(List()->GetSortIndicator(), CFriendListView::COL_URL);
  EXPECT_TRUE(List()->IsAscendingSortIndicator());
  EXPECT_EQ(Selected(), (Strings{"b"}));

  ClickHeader(CFriendListView::COL_URL);
  EXPECT_EQ(Titles(), (Strings{"b", "A", "c"}));
  EXPECT_FALSE(List()->IsAscendingSortIndicator());
  EXPECT_EQ(Selected(), (Strings{"b"}));

  // No time before any time, oldest first; targets first, ties in the store's order.
  ClickHeader(CFriendListView::COL_UPDATE);
  EXPECT_EQ(Titles(), (Strings{"A", "c", "b"}));
  EXPECT_TRUE(List()->IsAscendingSortIndicator());
  ClickHeader(CFriendListView::COL_TARGET);
  EXPECT_EQ(Titles(), (Strings{"A", "c", "b"}));
  ClickHeader(CFriendListView::COL_TITLE);
  ClickHeader(CFriendListView::COL_TITLE);
  EXPECT_EQ(Titles(), (Strings{"c", "b", "A"}));
  // The commands act on the row's own item after the sort.
  List()->Select(0);
  List()->Select(1, false);
  FocusPane(List());
  Command(ID_ITEM_CLEAR_TARGET);
  BKItem item;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\A\\c", item));
  EXPECT_EQ(item.m_bSearchTaisyo, 0);

  // Another folder comes sorted the same way.
  ClickHeader(CFriendListView::COL_UPDATE);
  Select(Node("B"));
  EXPECT_EQ(Titles(), (Strings{"y", "x"}));
  EXPECT_EQ(List()->GetSortIndicator(), CFriendListView::COL_UPDATE);
  EXPECT_TRUE(m_messages.Texts().empty());
}

}  // namespace
