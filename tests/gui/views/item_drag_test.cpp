// Items dragged from the list onto a folder in the tree move there (copy with
// Ctrl), as files kept byte for byte, several at once, from one folder or from
// the updated pages; a drop onto their own folder does nothing, a title taken
// in the target is replaced only after the question.

#include <filesystem>
#include <string>
#include <vector>

#include "gui/main_window_fixture.h"
#include "gui/views/item_drag.h"
#include "survey/survey_record.h"

namespace {

using Strings = std::vector<std::string>;

class ItemDragTest : public BKMainWindowFixture {
 protected:
  // The drop of the list's selection onto the node, as the tree's drop target takes it.
  wxDragResult DropOn(const wxTreeItemId& node, wxDragResult how = wxDragMove) {
    auto* target = dynamic_cast<CItemDropTarget*>(Tree()->GetDropTarget());
    EXPECT_NE(target, nullptr);
    if (!target) return wxDragError;
    wxRect rect;
    EXPECT_TRUE(Tree()->GetBoundingRect(node, rect, true));
    const wxDragResult result =
        target->Drop(rect.x + rect.width / 2, rect.y + rect.height / 2, how);
    BKGuiTest::Pump();
    return result;
  }
  void SelectRows(std::initializer_list<long> rows) {
    for (long row : rows) List()->Select(row);
  }
  Strings Titles() {
    Strings titles;
    for (long row = 0; row < List()->GetItemCount(); ++row) titles.push_back(Cell(row, 0));
    return titles;
  }
  bool Exists(const std::string& belowBookMark) {
    return std::filesystem::exists(m_home.BookMark() + "/" + belowBookMark + ".url");
  }
};

TEST_F(ItemDragTest, SelectedItemsMoveOrCopyWithTheirFilesAsTheyAre) {
  MakeFolders({"A", "B", "C"});
  // A line of another program stays with the item.
  const std::string kept = "[InternetShortcut]\r\nURL=http://127.0.0.1/1\r\nIconIndex=3\r\n";
  m_home.WriteFile("Data/BookMark/A/one.url", kept);
  WriteItem("BookMark\\A", "two", "http://127.0.0.1/2");
  WriteItem("BookMark\\A", "three", "http://127.0.0.1/3");
  Open();
  Select(Node("A"));
  ASSERT_EQ(Titles(), (Strings{"one", "three", "two"}));

  SelectRows({0, 2});
  EXPECT_EQ(DropOn(Node("A")), wxDragMove);  // their own folder: nothing
  EXPECT_EQ(Titles(), (Strings{"one", "three", "two"}));

  EXPECT_EQ(DropOn(Node("C"), wxDragCopy), wxDragCopy);
  EXPECT_TRUE(Exists("C/one") && Exists("C/two") && Exists("A/one") && Exists("A/two"));
  EXPECT_EQ(Titles(), (Strings{"one", "three", "two"}));

  EXPECT_EQ(DropOn(Node("B")), wxDragMove);
  EXPECT_EQ(Titles(), (Strings{"three"}));
  EXPECT_FALSE(Exists("A/one") || Exists("A/two"));
  EXPECT_EQ(m_home.ReadFile("Data/BookMark/B/one.url"), kept);
  EXPECT_TRUE(Exists("B/two"));
  EXPECT_TRUE(m_messages.Texts().empty());

  // Not onto the updated pages.
  List()->Select(0);
  EXPECT_EQ(DropOn(Tree()->GetUpdatedPagesItem()), wxDragNone);
  EXPECT_TRUE(Exists("A/three"));
}

TEST_F(ItemDragTest, ATakenTitleIsReplacedOnlyAfterTheQuestion) {
  MakeFolders({"A", "B"});
  WriteItem("BookMark\\A", "Same", "http://127.0.0.1/new");
  WriteItem("BookMark\\A", "other", "http://127.0.0.1/other");
  WriteItem("BookMark\\B", "same", "http://127.0.0.1/old");
  Open();
  Select(Node("A"));
  SelectRows({0, 1});  // other, Same
  m_messages.QueueAnswer(BKAnswer::cancel);
  DropOn(Node("B"));
  EXPECT_EQ(m_messages.Texts(), (Strings{"同名のアイテムが存在します。上書きしますか？"}));
  EXPECT_EQ(Titles(), (Strings{"Same"}));  // the declined one stays
  EXPECT_TRUE(Exists("B/other") && Exists("B/same") && Exists("A/Same"));

  m_messages.Clear();
  List()->Select(0);
  DropOn(Node("B"));  // OK: the new item takes the place of the old one
  EXPECT_EQ(m_messages.Texts().size(), 1u);
  EXPECT_FALSE(Exists("B/same") || Exists("A/Same"));
  BKItem item;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\B\\Same", item));
  EXPECT_EQ(item.m_strURL, "http://127.0.0.1/new");
}

TEST_F(ItemDragTest, UpdatedPagesItemsMoveFromEachOfTheirFolders) {
  MakeFolders({"A", "B", "C"});
  constexpr BKDateTime kNew{2000, 1, 0, 3, 12, 0, 0, 0};
  WriteItem("BookMark\\A", "a", "http://127.0.0.1/a", 1, kNew);
  WriteItem("BookMark\\B", "b", "http://127.0.0.1/b", 1, kNew);
  WriteItem("BookMark\\C", "c", "http://127.0.0.1/c", 1, kNew);
  // The last survey's record names the three as updated.
  BKSurveyRecord record;
  for (const char* folder : {"A", "B", "C"}) {
    const std::string title(1, static_cast<char>(folder[0] - 'A' + 'a'));
    record.m_vecItems.push_back({std::string("BookMark\\") + folder, title,
                                 "http://127.0.0.1/" + title, "", "2000/01/03 12:00:00"});
  }
  std::string error;
  ASSERT_TRUE(BKWriteSurveyRecord(BKSurveyRecordPath(m_paths), record, error)) << error;
  Open();
  Select(Tree()->GetUpdatedPagesItem());
  ASSERT_TRUE(BKGuiTest::RunUntil([this] { return !List()->LoadingUpdatedPages(); }));
  ASSERT_EQ(Titles(), (Strings{"a", "b", "c"}));
  Tree()->Expand(Tree()->GetBookMarkItem());
  SelectRows({0, 1, 2});
  EXPECT_EQ(DropOn(Node("C")), wxDragMove);
  EXPECT_TRUE(Exists("C/a") && Exists("C/b") && Exists("C/c"));
  EXPECT_FALSE(Exists("A/a") || Exists("B/b"));
  EXPECT_TRUE(m_messages.Texts().empty());
}

}  // namespace
