// Renaming a folder by editing its label and moving one by dragging, in the
// real tree of the main window, checked against the disk.

#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>

#include "gui/main_window_fixture.h"

namespace {

const char* const kBadName = ":/,;*?\"<>|\\はﾌｫﾙﾀﾞ名に使用できません";

class TreeRenameMoveTest : public BKMainWindowFixture {
 protected:
  // The end of a label edit as the tree control reports it; true when accepted.
  bool EndEdit(const wxTreeItemId& node, const std::string& label, bool cancelled = false) {
    wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, Tree(), node);
    event.SetLabel(wxString::FromUTF8(label));
    event.SetEditCanceled(cancelled);
    Tree()->GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
  }
  void PressEnter(wxTextCtrl* editor) {
    wxKeyEvent enter(wxEVT_CHAR);
    enter.m_keyCode = WXK_RETURN;
    editor->GetEventHandler()->ProcessEvent(enter);
    BKGuiTest::Pump();
  }
  void ExpectUnchanged(const std::vector<std::string>& tree, const std::vector<std::string>& disk) {
    EXPECT_EQ(TreePaths(), tree);
    EXPECT_EQ(DiskPaths(), disk);
  }
  // Simulated input reaches the window through the X server some time later,
  // and motions that wait together are merged into one. Each step here waits
  // until the tree has seen one more mouse event, so that none is lost.
  void CountTreeMouseEvents() {
    auto count = [this](wxMouseEvent& event) {
      ++m_nMouseEvents;
      event.Skip();
    };
    Tree()->Bind(wxEVT_MOTION, count);
    Tree()->Bind(wxEVT_LEFT_DOWN, count);
    Tree()->Bind(wxEVT_LEFT_UP, count);
  }
  template <class Fn>
  void MouseStep(Fn action) {
    const int before = m_nMouseEvents;
    action();
    for (int i = 0; i < 200 && m_nMouseEvents == before; ++i) {
      wxMilliSleep(5);
      BKGuiTest::Pump();
    }
  }

  int m_nMouseEvents = 0;
};

TEST_F(TreeRenameMoveTest, LabelEditRenamesTheFolderOnDisk) {
  MakeFolders({"A/B/C", "D"});
  Open();
  Tree()->Expand(Tree()->GetBookMarkItem());
  wxTreeItemId a = Node("A");
  Select(a);
  // The real editor: type a new name and press Enter.
  wxTextCtrl* editor = Tree()->EditLabel(a);
  ASSERT_NE(editor, nullptr);
  editor->SetValue(L"新しい名前");
  PressEnter(editor);
  EXPECT_TRUE(m_messages.Texts().empty());
  EXPECT_EQ(Tree()->GetItemText(a).utf8_string(), "新しい名前");
  EXPECT_TRUE(IsDir("新しい名前/B/C"));
  EXPECT_FALSE(IsDir("A"));
  EXPECT_EQ(SelectedPath(), "BookMark\\新しい名前");

  // Letter case alone is a change on this file system; the same name is none.
  wxTreeItemId c = Node("新しい名前/B/C");
  EXPECT_TRUE(EndEdit(c, "c"));
  EXPECT_TRUE(IsDir("新しい名前/B/c"));
  EXPECT_FALSE(IsDir("新しい名前/B/C"));
  EXPECT_EQ(Tree()->GetItemText(c).utf8_string(), "c");
  EXPECT_TRUE(EndEdit(c, "c"));
  EXPECT_TRUE(m_messages.Texts().empty());
  // A rename keeps the node where it stands; the tree is not sorted again.
  std::vector<std::string> disk = DiskPaths(), tree = TreePaths();
  std::sort(disk.begin(), disk.end());
  std::sort(tree.begin(), tree.end());
  EXPECT_EQ(disk, tree);
}

TEST_F(TreeRenameMoveTest, RefusedRenamesKeepLabelAndDisk) {
  MakeFolders({"A/B/C", "D/BookMark"});
  Open();
  const std::vector<std::string> tree = TreePaths(), disk = DiskPaths();

  // Neither the root nor a folder named like it opens an editor.
  for (const char* path : {"", "D/BookMark"}) {
    m_messages.Clear();
    EXPECT_EQ(Tree()->EditLabel(Node(path)), nullptr) << path;
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"BookMarkは編集出来ません"})) << path;
  }

  struct Case {
    const char* node;
    std::string label;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"A", "a*b", {kBadName}},
      {"A/B", "x\\y", {kBadName}},
      {"A", "D", {"同じ名前のﾌｫﾙﾀﾞが既に存在します", "ﾌｫﾙﾀﾞ名を変更できませんでした"}},
      {"A", std::string(270, 'x'), {"ﾌｫﾙﾀﾞ名が長すぎます", "ﾌｫﾙﾀﾞ名を変更できませんでした"}},
  };
  for (const Case& c : cases) {
    m_messages.Clear();
    EXPECT_FALSE(EndEdit(Node(c.node), c.label)) << c.label;
    EXPECT_EQ(m_messages.Texts(), c.messages) << c.label;
    ExpectUnchanged(tree, disk);
  }

  // Through the real editor: one message, and the editor closes on the old label.
  m_messages.Clear();
  Tree()->Expand(Tree()->GetBookMarkItem());
  Select(Node("A"));
  wxTextCtrl* editor = Tree()->EditLabel(Node("A"));
  ASSERT_NE(editor, nullptr);
  editor->SetValue(L"a?b");
  PressEnter(editor);
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{kBadName}));
  EXPECT_EQ(Tree()->GetEditControl(), nullptr);
  ExpectUnchanged(tree, disk);

  // A cancelled edit does nothing at all.
  m_messages.Clear();
  EndEdit(Node("A"), "Z", true);
  EXPECT_TRUE(m_messages.Texts().empty());
  ExpectUnchanged(tree, disk);
}

TEST_F(TreeRenameMoveTest, RenameOfAFolderGoneFromDiskReportsTheWriteError) {
  MakeFolders({"A", "D"});
  Open();
  std::filesystem::remove(m_home.BookMark() + "/A");
  EXPECT_FALSE(EndEdit(Node("A"), "E"));
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"移動元ﾌｫﾙﾀﾞが見つかりません",
                                                          "ﾃﾞｨｽｸ書き込み中にｴﾗｰが発生しました"}));
  EXPECT_TRUE(Node("A").IsOk());
}

TEST_F(TreeRenameMoveTest, DropMovesTheBranchIntoNameOrder) {
  MakeFolders({"A/B/C", "D/b", "D/Z", "c"});
  Open();
  Select(Node("A/B/C"));

  ASSERT_TRUE(Tree()->DropFolder(Node("A"), Node("D")));
  EXPECT_TRUE(m_messages.Texts().empty());
  EXPECT_TRUE(IsDir("D/A/B/C"));
  EXPECT_FALSE(IsDir("A"));
  EXPECT_EQ(Children(Tree()->GetBookMarkItem()), (std::vector<std::string>{"c", "D"}));
  // Case-insensitive name order, as a rebuilt tree would show it.
  EXPECT_EQ(Children(Node("D")), (std::vector<std::string>{"A", "b", "Z"}));
  EXPECT_EQ(Tree()->GetItemImage(Node("D/A")), 0);
  EXPECT_EQ(Tree()->GetItemImage(Node("D/A"), wxTreeItemIcon_Selected), 1);
  EXPECT_EQ(Tree()->GetItemImage(Node("D/A/B"), wxTreeItemIcon_SelectedExpanded), 1);
  // The current folder moved along and stays current.
  EXPECT_EQ(SelectedPath(), "BookMark\\D\\A\\B\\C");

  ASSERT_TRUE(Tree()->DropFolder(Node("c"), Node("D")));
  EXPECT_EQ(Children(Node("D")), (std::vector<std::string>{"A", "b", "c", "Z"}));
  EXPECT_EQ(TreePaths(), DiskPaths());
}

TEST_F(TreeRenameMoveTest, RefusedDropsChangeNothing) {
  MakeFolders({"A/B/C", "D"});
  Open();
  const std::vector<std::string> tree = TreePaths(), disk = DiskPaths();
  struct Case {
    const char* drag;
    const char* drop;  // nullptr: released over no node at all
  };
  const Case cases[] = {{"A", "A/B"}, {"A", "A/B/C"}, {"A", "A"},    {"A/B", "A"},
                        {"", "D"},    {"D", ""},      {"A", nullptr}};
  for (const Case& c : cases) {
    wxTreeItemId drop = c.drop ? Node(c.drop) : wxTreeItemId();
    EXPECT_FALSE(Tree()->DropFolder(Node(c.drag), drop))
        << c.drag << " onto " << (c.drop ? c.drop : "none");
    ExpectUnchanged(tree, disk);
  }
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(TreeRenameMoveTest, FailedMoveLeavesTheTreeAsTheDiskIs) {
  MakeFolders({"A/B", "D/A"});
  Open();
  const std::vector<std::string> tree = TreePaths(), disk = DiskPaths();
  EXPECT_FALSE(Tree()->DropFolder(Node("A"), Node("D")));
  ASSERT_EQ(m_messages.Texts().size(), 2u);
  EXPECT_EQ(m_messages.Texts()[1], "ﾌｫﾙﾀﾞの移動に失敗しました");
  // No node stands where its folder is not.
  ExpectUnchanged(tree, disk);
}

TEST_F(TreeRenameMoveTest, MouseDropsOnTheLastNodePassedOver) {
  MakeFolders({"A/B", "D", "E"});
  Open();
  Tree()->SetFocus();
  Tree()->Expand(Tree()->GetBookMarkItem());
  BKGuiTest::Pump();
  auto labelAt = [&](const char* path) {
    wxRect label;
    EXPECT_TRUE(Tree()->GetBoundingRect(Node(path), label, true));
    return Tree()->ClientToScreen(label.GetPosition() + wxPoint(3, 3));
  };
  Select(Node("A"));
  const wxPoint from = labelAt("A"), over = labelAt("D");
  // A real drag of the current folder: press on A, pass over D, let go far
  // outside the tree.
  CountTreeMouseEvents();
  wxUIActionSimulator mouse;
  MouseStep([&] { mouse.MouseMove(from); });
  MouseStep([&] { mouse.MouseDown(); });
  for (int step = 1; step <= 10; ++step)
    MouseStep([&] { mouse.MouseMove(from + (over - from) * step / 10); });
  MouseStep([&] { mouse.MouseMove(over + wxPoint(600, 500)); });
  MouseStep([&] { mouse.MouseUp(); });
  EXPECT_TRUE(IsDir("D/A/B"));
  EXPECT_EQ(TreePaths(), DiskPaths());
  EXPECT_TRUE(m_messages.Texts().empty());
  EXPECT_EQ(SelectedPath(), "BookMark\\D\\A");
}

}  // namespace
