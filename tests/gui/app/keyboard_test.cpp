// The main window used from the keyboard alone, with real key presses through
// the X server: what is current at start, F6 between the panes, the first Down
// in the list, F2 and Delete in both panes.

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "gui/main_window_fixture.h"

namespace {

class KeyboardTest : public BKMainWindowFixture {
 protected:
  void OpenFocused() {
    Open();
    m_pFrame->Raise();
    BKGuiTest::Pump();
  }
  // Presses a key and runs the event loop until `done` holds (false after the backstop).
  static bool Press(int key, const std::function<bool()>& done, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    const bool ok = BKGuiTest::RunUntil(done);
    BKGuiTest::Pump();
    return ok;
  }
  std::vector<long> SelectedRows() {
    std::vector<long> rows;
    for (long r = List()->GetFirstSelected(); r != -1; r = List()->GetNextSelected(r))
      rows.push_back(r);
    return rows;
  }
};

TEST_F(KeyboardTest, BookMarkIsCurrentAtStartAndKeysWorkWithoutAClick) {
  MakeFolders({"A", "B"});
  WriteItem("BookMark\\A", "one", "http://127.0.0.1/1");
  WriteItem("BookMark\\A", "two", "http://127.0.0.1/2");
  OpenFocused();
  EXPECT_EQ(SelectedPath(), "BookMark");
  EXPECT_EQ(Tree()->GetFocusedItem(), Tree()->GetBookMarkItem());
  EXPECT_EQ(wxWindow::FindFocus(), Tree());

  ASSERT_TRUE(Press(WXK_UP, [this] { return SelectedPath().empty(); }));
  EXPECT_TRUE(Tree()->IsUpdatedPages(Tree()->GetSelection()));
  ASSERT_TRUE(Press(WXK_DOWN, [this] { return SelectedPath() == "BookMark"; }));
  ASSERT_TRUE(Press(WXK_RIGHT, [this] { return Tree()->IsExpanded(Tree()->GetBookMarkItem()); }));
  ASSERT_TRUE(Press(WXK_DOWN, [this] { return SelectedPath() == "BookMark\\A"; }));
  ASSERT_EQ(List()->GetItemCount(), 2);
  EXPECT_TRUE(SelectedRows().empty());

  ASSERT_TRUE(Press(WXK_F6, [this] { return wxWindow::FindFocus() == List(); }));
  EXPECT_EQ(m_pFrame->GetActivePane(), List());
  // The first Down lands on the first row, not the second.
  ASSERT_TRUE(Press(WXK_DOWN, [this] { return !SelectedRows().empty(); }));
  EXPECT_EQ(SelectedRows(), std::vector<long>{0});

  ASSERT_TRUE(Press(WXK_F6, [this] { return wxWindow::FindFocus() == Tree(); }));
  ASSERT_TRUE(Press(WXK_HOME, [this] { return Tree()->IsUpdatedPages(Tree()->GetSelection()); }));
}

TEST_F(KeyboardTest, F2RenamesTheSelectedFolderInPlace) {
  MakeFolders({"A"});
  OpenFocused();
  Select(Node("A"));
  ASSERT_TRUE(Press(WXK_F2, [this] { return Tree()->GetEditControl() != nullptr; }));
  wxTextCtrl* editor = Tree()->GetEditControl();
  editor->SetValue(L"C");
  ASSERT_TRUE(Press(WXK_RETURN, [this] { return Node("C").IsOk(); }));
  EXPECT_TRUE(IsDir("C"));
  EXPECT_FALSE(IsDir("A"));
}

// Delete is the menu's command in each pane: items go at once, a folder after its question.
TEST_F(KeyboardTest, DeleteRunsTheMenuCommandOfEachPane) {
  MakeFolders({"A", "B"});
  WriteItem("BookMark\\A", "one", "http://127.0.0.1/1");
  WriteItem("BookMark\\A", "two", "http://127.0.0.1/2");
  OpenFocused();
  Select(Node("A"));
  FocusPane(List());
  List()->Select(1);
  ASSERT_TRUE(Press(WXK_DELETE, [this] { return List()->GetItemCount() == 1; }));
  EXPECT_TRUE(m_messages.Entries().empty());
  EXPECT_EQ(Cell(0, CFriendListView::COL_TITLE), "one");
  EXPECT_EQ(List()->GetItemCount(), 1);

  FocusPane(Tree());
  Select(Node("B"));
  m_messages.QueueAnswer(BKAnswer::yes);
  ASSERT_TRUE(Press(WXK_DELETE, [this] { return !Node("B").IsOk(); }));
  ASSERT_EQ(m_messages.Entries().size(), 1u);
  EXPECT_EQ(m_messages.Entries()[0].buttons, BKButtons::yesNo);
  EXPECT_EQ(m_messages.Entries()[0].text, "BookMark\\Bに含まれる全てのﾌｫﾙﾀﾞとｱｲﾃﾑを削除します");
  EXPECT_FALSE(IsDir("B"));
}

TEST_F(KeyboardTest, F2InTheListOpensTheSelectedItemsTitleForEditing) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "one", "http://127.0.0.1/1");
  OpenFocused();
  Select(Node("A"));
  FocusPane(List());
  List()->Select(0);
  bool shown = false;
  BKGuiTest::ModalHandler() = [&shown](wxDialog*) {
    shown = true;
    return wxID_CANCEL;
  };
  ASSERT_TRUE(Press(WXK_F2, [&shown] { return shown; }));
}

}  // namespace
