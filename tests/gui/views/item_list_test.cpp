// The item list as a virtual list over a large folder, and the node of the
// updated pages: its rows from every folder, the item commands on them, and
// the folder commands it refuses.

#include <wx/textctrl.h>

#include <array>
#include <string>
#include <vector>

#include "gui/main_window_fixture.h"
#include "support/http_server.h"
#include "survey/survey_record.h"

namespace {

using Strings = std::vector<std::string>;

// kOld and kNew lie on either side of the 2000/01/02 00:00:00 that SurveyedSince sets: noon on
// 2000/01/01 and noon on 2000/01/03. Moving one of these dates means checking the others, and the
// "2000/01/03 12:00:00" that Recorded writes as well.
constexpr BKDateTime kOld{2000, 1, 0, 1, 12, 0, 0, 0};
constexpr BKDateTime kNew{2000, 1, 0, 3, 12, 0, 0, 0};

// The helpers follow the order a test needs: folders, items and Recorded go to disk first, then
// Open, then SurveyedSince, which changes the open window's state, and last SelectUpdatedPages,
// which waits for the rows.
class ItemListTest : public BKMainWindowFixture {
 protected:
  // A survey has ended in this run of the open window; the one before it at
  // the start of 2000/01/02.
  void SurveyedSince() {
    // Reached through m_pFrame, so the window must be open before this runs.
    m_pFrame->GetAppState().m_bSearchedSinceStart = 1;
    m_pFrame->GetAppState().m_strLastSearch = "2000/01/02 00:00:00";
  }
  // The last survey's record names these items (folder, title, URL) as updated.
  void Recorded(const std::vector<std::array<std::string, 3>>& items) {
    // The record is written under m_paths and its count is taken from the list, so the two agree.
    // A failed ASSERT here ends this helper but not the test that called it.
    BKSurveyRecord record;
    for (const auto& [folder, title, url] : items)
      record.m_vecItems.push_back({folder, title, url, "", "2000/01/03 12:00:00"});
    record.m_nUpdated = static_cast<int>(items.size());
    std::string error;
    ASSERT_TRUE(BKWriteSurveyRecord(BKSurveyRecordPath(m_paths), record, error)) << error;
  }
  // The rows of this node are loaded in the background. Reading cells right after the selection
  // could see a list still being filled, so the helper waits for loading to end.
  void SelectUpdatedPages() {
    Select(Tree()->GetUpdatedPagesItem());
    ASSERT_TRUE(BKGuiTest::RunUntil([this] { return !List()->LoadingUpdatedPages(); }));
  }
  Strings Column(int col) {
    Strings cells;
    for (long row = 0; row < List()->GetItemCount(); ++row) cells.push_back(Cell(row, col));
    return cells;
  }
  std::string Header(int col) {
    wxListItem column;
    // GetColumn fills in what the mask asks for; without the text bit the header would come back
    // empty.
    column.SetMask(wxLIST_MASK_TEXT);
    List()->GetColumn(col, column);
    return column.GetText().utf8_string();
  }
  BKItem Read(const std::string& rel) {
    BKItem item;
    EXPECT_TRUE(m_doc.ReadItem(rel, item)) << rel;
    return item;
  }
};

TEST_F(ItemListTest, LargeFolderFillsEveryRowAndCommandsReachAFarOne) {
  MakeFolders({"Big"});
  constexpr int kCount = 3000;
  for (int i = 0; i < kCount; ++i) {
    char title[16];
    // Zero padding makes the order by name the order by number, so number 2999 is "i02999" and
    // stands in the last row.
    std::snprintf(title, sizeof title, "i%05d", i);
    // The file has no SEARCH_TAISYO line. The ○ and the value 1 expected below therefore also show
    // that an item without the line counts as marked.
    m_home.WriteFile(std::string("Data/BookMark/Big/") + title + ".url",
                     std::string("[InternetShortcut]\r\nURL=http://127.0.0.1/") + title + "\r\n");
  }
  Open();
  Select(Node("Big"));
  ASSERT_EQ(List()->GetItemCount(), kCount);
  EXPECT_EQ(Cell(kCount - 1, 0), "i02999");
  EXPECT_EQ(Cell(kCount - 1, 3), "http://127.0.0.1/i02999");
  EXPECT_EQ(Cell(kCount - 1, 1), "○");

  FocusPane(List());
  List()->Select(kCount - 2);
  List()->EnsureVisible(kCount - 2);
  BKGuiTest::Pump();
  EXPECT_EQ(List()->GetFirstSelected(), kCount - 2);
  // No further row is selected, so the two commands that follow concern row 2998 alone.
  EXPECT_EQ(List()->GetNextSelected(kCount - 2), -1);
  Command(ID_ITEM_CLEAR_TARGET);
  EXPECT_EQ(Cell(kCount - 2, 1), "×");
  EXPECT_EQ(Read("BookMark\\Big\\i02998").m_bSearchTaisyo, 0);
  EXPECT_EQ(Read("BookMark\\Big\\i02999").m_bSearchTaisyo, 1);

  // The selection has outlived the clear command, so the same item goes. The row after it moves
  // up: "i02999" was in row 2999 and is now in row 2998.
  Command(ID_ITEM_DELETE);
  EXPECT_EQ(List()->GetItemCount(), kCount - 1);
  EXPECT_EQ(Cell(kCount - 2, 0), "i02999");
  EXPECT_FALSE(std::filesystem::exists(m_home.BookMark() + "/Big/i02998.url"));
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(ItemListTest, UpdatedPagesGatherEveryFolderAndItemCommandsActWhereTheItemLives) {
  MakeFolders({"A", "B", "C"});
  WriteItem("BookMark\\A", "a new", "http://127.0.0.1/a", 1, kNew);
  WriteItem("BookMark\\A", "a old", "http://127.0.0.1/o", 1, kOld);
  WriteItem("BookMark\\B", "b new", "http://127.0.0.1/b", 1, kNew);
  WriteItem("BookMark\\C", "c old", "http://127.0.0.1/c", 1, kOld);
  // The two old items are left out of the record, and the list must leave them out too.
  Recorded({{"BookMark\\A", "a new", "http://127.0.0.1/a"},
            {"BookMark\\B", "b new", "http://127.0.0.1/b"}});
  Open();
  SurveyedSince();
  const wxTreeItemId node = Tree()->GetUpdatedPagesItem();
  ASSERT_TRUE(node.IsOk());
  EXPECT_EQ(Tree()->GetItemText(node).utf8_string(), "更新されたページ");
  wxTreeItemIdValue cookie;
  EXPECT_EQ(Tree()->GetFirstChild(Tree()->GetRootItem(), cookie), node);  // at the top

  SelectUpdatedPages();
  EXPECT_EQ(SelectedPath(), "");  // no folder is current
  ASSERT_EQ(List()->GetColumnCount(), 6);
  EXPECT_EQ(Header(CFriendListView::COL_FOLDER), "ﾌｫﾙﾀﾞ");
  EXPECT_EQ(Column(0), (Strings{"a new", "b new"}));
  EXPECT_EQ(Column(CFriendListView::COL_FOLDER), (Strings{"BookMark\\A", "BookMark\\B"}));
  EXPECT_EQ(Cell(1, 2), "2000/01/03 12:00:00");
  EXPECT_EQ(Image(0), 1);

  // Both rows, from two folders, in one command.
  FocusPane(List());
  List()->Select(0);
  List()->Select(1);
  Command(ID_ITEM_CLEAR_TARGET);
  EXPECT_EQ(Column(1), (Strings{"×", "×"}));
  EXPECT_EQ(Read("BookMark\\A\\a new").m_bSearchTaisyo, 0);
  EXPECT_EQ(Read("BookMark\\B\\b new").m_bSearchTaisyo, 0);
  EXPECT_EQ(Read("BookMark\\A\\a old").m_bSearchTaisyo, 1);

  // Both rows are still selected from the command before; taking row 0 out leaves "b new" in
  // folder B as the one to delete.
  List()->Select(0, false);
  Command(ID_ITEM_DELETE);
  EXPECT_EQ(Column(0), (Strings{"a new"}));
  EXPECT_FALSE(std::filesystem::exists(m_home.BookMark() + "/B/b new.url"));
  EXPECT_TRUE(m_messages.Texts().empty());

  // A folder's list has its usual five columns again.
  Select(Node("A"));
  EXPECT_EQ(List()->GetColumnCount(), 5);
  // "a old" was missing from the updated pages but belongs to its folder's own list.
  EXPECT_EQ(Column(0), (Strings{"a new", "a old"}));
}

TEST_F(ItemListTest, UpdatedPagesRefuseRenameDeleteDropAndNewItemsQuietly) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "a new", "http://127.0.0.1/a", 1, kNew);
  Recorded({{"BookMark\\A", "a new", "http://127.0.0.1/a"}});
  Open();
  SurveyedSince();
  const wxTreeItemId node = Tree()->GetUpdatedPagesItem();
  // A dialog that opens fails the test, and the cancel answer lets the run go on.
  BKGuiTest::ModalHandler() = [](wxDialog*) {
    ADD_FAILURE() << "no dialog expected";
    return static_cast<int>(wxID_CANCEL);
  };
  SelectUpdatedPages();
  for (int id : {ID_FOLDER_NEW, ID_FOLDER_DELETE, ID_PROPERTY, ID_SURVEY_FROM_SELECTED}) {
    EXPECT_FALSE(Enabled(id)) << id;
    // Sent although disabled, so the test covers the command itself as well as its greyed entry.
    Command(id);
  }
  // A refused rename leaves no edit control after the pending events have run.
  Tree()->EditLabel(node);
  BKGuiTest::Pump();
  EXPECT_EQ(Tree()->GetEditControl(), nullptr);
  // The node is tried in both roles, as the dragged one and as the target, and then as target for
  // the BookMark root.
  EXPECT_FALSE(Tree()->DropFolder(Node("A"), node));
  EXPECT_FALSE(Tree()->DropFolder(node, Node("A")));
  EXPECT_FALSE(Tree()->DropFolder(Tree()->GetBookMarkItem(), node));

  FocusPane(List());
  EXPECT_FALSE(Enabled(ID_ITEM_NEW));
  EXPECT_TRUE(Enabled(ID_ITEM_DELETE));
  Command(ID_ITEM_NEW);

  EXPECT_TRUE(m_messages.Texts().empty());
  // Comparing tree with disk would miss a change made to both, so the disk is also held against
  // the fixed list.
  EXPECT_EQ(TreePaths(), DiskPaths());
  EXPECT_EQ(DiskPaths(), (Strings{"BookMark", "BookMark\\A"}));
  EXPECT_EQ(Tree()->GetItemText(node).utf8_string(), "更新されたページ");
  EXPECT_EQ(List()->GetItemCount(), 1);
}

TEST_F(ItemListTest, UpdatedPagesFollowASurveyRunWhileTheyAreShown) {
  BKTestHttpServer server;
  // Each page reports a change later than kOld and later than the last search set below, so a
  // surveyed item counts as updated.
  server.SetHandler([](const BKTestHttpServer::Request&) {
    return BKTestHttpServer::Reply{
        BKTestHttpServer::Response("200 OK", {"Last-Modified: Wed, 01 Mar 2000 03:04:05 GMT"})};
  });
  MakeFolders({"A", "B"});
  WriteItem("BookMark\\A", "asked", server.Url("/a"), 1, kOld);
  // Its flag is 0, so the survey passes it over and it must not appear, though the server would
  // give it the same new date.
  WriteItem("BookMark\\B", "not asked", server.Url("/b"), 0, kOld);
  m_paths.m_strLastSearch = "2000/02/01 00:00:00";
  Open();
  SelectUpdatedPages();
  EXPECT_EQ(List()->GetItemCount(), 0);  // no survey has ended yet

  Survey(ID_SURVEY_ALL);
  // The node stays selected during the survey, so the list reloads by itself; the wait covers that
  // reload.
  ASSERT_TRUE(BKGuiTest::RunUntil([this] { return !List()->LoadingUpdatedPages(); }));
  EXPECT_EQ(Column(0), (Strings{"asked"}));
  EXPECT_EQ(Column(CFriendListView::COL_FOLDER), (Strings{"BookMark\\A"}));
  // The server's 03:04:05 GMT is shown in local time nine hours ahead, 12:04:05, so the expected
  // text depends on the time zone of the run.
  EXPECT_EQ(Cell(0, 2), "2000/03/01 12:04:05");
  EXPECT_TRUE(m_messages.Texts().empty());
}

}  // namespace
