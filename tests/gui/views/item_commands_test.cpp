// The list's item commands driven in the real main window: marking, delete,
// create with the overwrite question, and the properties with their changes.

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "gui/main_window_fixture.h"
#include "gui/views/item_prop_dlg.h"
#include "gui/views/new_item_dlg.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Names = std::set<std::string>;

// A line of another program: the reader passes over it and every rewrite keeps it.
const char kForeign[] = "X-FOREIGN=1\r\n";

class ItemCommandsTest : public BKMainWindowFixture {
 protected:
  // Items of folder A, written by hand so that a later rewrite can be told apart.
  void MakeItems(std::initializer_list<const char*> titles, int target = 1) {
    for (const char* title : titles) {
      const std::string bytes = std::string("[InternetShortcut]\r\nURL=http://127.0.0.1/") + title +
                                "\r\nSEARCH_TAISYO=" + std::to_string(target) + "\r\n" + kForeign;
      m_home.WriteFile(std::string("Data/BookMark/A/") + title + ".url", bytes);
      m_made[title] = bytes;
    }
  }
  // Opens the window with folder A selected and the list as the active pane.
  void Open() {
    MakeFolders({"A"});
    BKMainWindowFixture::Open();
    Select(Node("A"));
    FocusPane(List());
  }
  void SelectRows(std::initializer_list<long> rows) {
    for (long row : rows) List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  Strings Titles() {
    Strings titles;
    for (long row = 0; row < List()->GetItemCount(); ++row) titles.push_back(Cell(row, 0));
    return titles;
  }
  Names Files() {
    Names names;
    for (const auto& e : fs::directory_iterator(m_home.BookMark() + "/A"))
      names.insert(e.path().filename().string());
    return names;
  }
  std::string Bytes(const std::string& title) {
    return m_home.ReadFile("Data/BookMark/A/" + title + ".url");
  }
  bool Rewritten(const std::string& title) {
    const std::string bytes = Bytes(title);
    EXPECT_NE(bytes.find(kForeign), std::string::npos) << title;
    return bytes != m_made[title];
  }
  BKItem Read(const std::string& title) {
    BKItem item;
    EXPECT_TRUE(m_doc.ReadItem("BookMark\\A\\" + title, item)) << title;
    return item;
  }
  // Answers the properties dialog: `edit` sees the filled dialog and changes its fields.
  void OnProperties(std::function<void(CItemPropDlg&)> edit) {
    BKGuiTest::ModalHandler() = [edit](wxDialog* dialog) -> int {
      auto* dlg = dynamic_cast<CItemPropDlg*>(dialog);
      EXPECT_NE(dlg, nullptr);
      if (!dlg) return wxID_CANCEL;
      edit(*dlg);
      return wxID_OK;
    };
  }

  std::map<std::string, std::string> m_made;  // bytes of each item as MakeItems wrote it
};

TEST_F(ItemCommandsTest, MarkingWritesOnlyTheItemsWhoseFlagChanges) {
  MakeItems({"a", "c"}, 1);
  MakeItems({"b", "d"}, 0);
  Open();
  EXPECT_TRUE(Enabled(ID_ITEM_SET_TARGET));
  EXPECT_TRUE(Enabled(ID_ITEM_DELETE));
  EXPECT_TRUE(Enabled(ID_PROPERTY));

  Command(ID_ITEM_SET_TARGET);  // nothing selected
  EXPECT_EQ(m_messages.Texts(), (Strings{"変更するアイテムを指定して下さい"}));
  m_messages.Clear();

  // A survey beside the window stores b's time and status after the list was filled.
  const std::string surveyed =
      "[InternetShortcut]\r\nURL=http://127.0.0.1/b\r\nLAST_UPDATE=2024/01/02 03:04:05\r\n"
      "SEARCHED_STATUS=ok\r\nSEARCH_TAISYO=0\r\n" +
      std::string(kForeign);
  m_home.WriteFile("Data/BookMark/A/b.url", surveyed);
  m_made["b"] = surveyed;

  SelectRows({0, 1, 2});  // a (target), b (not), c (target)
  Command(ID_ITEM_SET_TARGET);
  EXPECT_FALSE(Rewritten("a"));
  EXPECT_TRUE(Rewritten("b"));
  EXPECT_FALSE(Rewritten("c"));
  EXPECT_FALSE(Rewritten("d"));
  // Only the flag's line changed; the survey's results and the foreign line stay.
  EXPECT_EQ(Bytes("b"),
            "[InternetShortcut]\r\nURL=http://127.0.0.1/b\r\nLAST_UPDATE=2024/01/02 03:04:05\r\n"
            "SEARCHED_STATUS=ok\r\nSEARCH_TAISYO=1\r\n" +
                std::string(kForeign));
  EXPECT_EQ(Cell(1, 1), "○");

  // From the pop-up: unmark a and c; b was rewritten already, d is not selected.
  wxCommandEvent clear(wxEVT_MENU, ID_POPUP_ITEM_CLEAR_TARGET);
  List()->GetEventHandler()->ProcessEvent(clear);
  EXPECT_EQ(Read("a").m_bSearchTaisyo, 0);
  EXPECT_EQ(Read("c").m_bSearchTaisyo, 0);
  EXPECT_EQ(Read("d").m_bSearchTaisyo, 0);
  EXPECT_FALSE(Rewritten("d"));
  EXPECT_EQ((Strings{Cell(0, 1), Cell(1, 1), Cell(2, 1), Cell(3, 1)}),
            (Strings{"×", "×", "×", "×"}));
  EXPECT_TRUE(m_messages.Texts().empty());

  // An item deleted since the list was filled is said to be missing and not made again.
  fs::remove(m_home.BookMark() + "/A/a.url");
  Command(ID_ITEM_SET_TARGET);
  EXPECT_EQ(m_messages.Texts(),
            (Strings{"エラー：\n" + m_home.BookMark() + "/A/a.url が見つかりませんでした。"}));
  EXPECT_EQ(Files(), (Names{"b.url", "c.url", "d.url"}));
  EXPECT_EQ(Cell(0, 1), "×");
}

TEST_F(ItemCommandsTest, DeleteRemovesExactlyTheSelectedRowsAndFiles) {
  MakeItems({"1", "2", "3", "4", "5", "6"});
  Open();
  Command(ID_ITEM_DELETE);
  EXPECT_EQ(m_messages.Texts(), (Strings{"削除するアイテムを指定して下さい"}));
  m_messages.Clear();

  SelectRows({1, 2, 4});  // rows 2, 3 and 5, counted from 1
  Command(ID_ITEM_DELETE);
  EXPECT_EQ(Titles(), (Strings{"1", "4", "6"}));
  EXPECT_EQ(Files(), (Names{"1.url", "4.url", "6.url"}));
  EXPECT_TRUE(m_messages.Texts().empty());  // no question asked

  // A file already gone: the store says so, and the row goes all the same.
  fs::remove(m_home.BookMark() + "/A/4.url");
  SelectRows({1});
  Command(ID_ITEM_DELETE);
  EXPECT_EQ(Titles(), (Strings{"1", "6"}));
  ASSERT_EQ(m_messages.Texts().size(), 1u);
  EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::stop);
}

TEST_F(ItemCommandsTest, CreateAsksBeforeReplacingATitleInOtherLetterCase) {
  MakeItems({"Abc", "z"});
  Open();
  std::string title;
  BKGuiTest::ModalHandler() = [&](wxDialog* dialog) -> int {
    auto* dlg = dynamic_cast<CNewItemDlg*>(dialog);
    EXPECT_NE(dlg, nullptr);
    if (!dlg) return wxID_CANCEL;
    EXPECT_EQ(dlg->m_strTitle, "新しいアイテム");
    if (title.empty()) return wxID_CANCEL;
    dlg->m_strTitle = title;
    dlg->m_strURL = "http://127.0.0.1/new";
    dlg->m_strComment = "memo";
    return wxID_OK;
  };
  Command(ID_ITEM_NEW);  // cancelled: nothing
  title = "a?b";
  Command(ID_ITEM_NEW);
  EXPECT_EQ(m_messages.Texts(), (Strings{":/,;*?\"<>|\\はアイテム名に使用できません"}));
  m_messages.Clear();

  title = "aBC";
  m_messages.QueueAnswer(BKAnswer::cancel);
  Command(ID_ITEM_NEW);
  ASSERT_EQ(m_messages.Entries().size(), 1u);
  EXPECT_EQ(m_messages.Entries()[0].text, "同名のアイテムが存在します。上書きしますか？");
  EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::information);
  EXPECT_EQ(m_messages.Entries()[0].buttons, BKButtons::okCancel);
  EXPECT_EQ(Titles(), (Strings{"Abc", "z"}));
  EXPECT_EQ(Files(), (Names{"Abc.url", "z.url"}));

  m_messages.Clear();
  m_messages.QueueAnswer(BKAnswer::ok);
  Command(ID_POPUP_ITEM_NEW);
  EXPECT_EQ(m_messages.Texts(), (Strings{"同名のアイテムが存在します。上書きしますか？"}));
  EXPECT_EQ(Titles(), (Strings{"z", "aBC"}));  // old row gone, new row last
  EXPECT_EQ(Cell(1, 1), "○");
  EXPECT_EQ(Cell(1, 3), "http://127.0.0.1/new");
  EXPECT_EQ(Cell(1, 4), "memo");
  // The replaced item is gone from disk too, as on a case-insensitive file system.
  EXPECT_EQ(Files(), (Names{"aBC.url", "z.url"}));
  EXPECT_EQ(Bytes("aBC"),
            "[InternetShortcut]\r\nURL=http://127.0.0.1/new\r\nLAST_UPDATE=\r\nCOMMENT=memo\r\n"
            "SEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\n");
}

TEST_F(ItemCommandsTest, PropertiesShowTheFirstItemAndGiveAChangedCommentToAllSelected) {
  MakeItems({"a", "b", "c", "d"});
  Open();
  Command(ID_PROPERTY);
  EXPECT_EQ(m_messages.Texts(), (Strings{"アイテムが選択されていません"}));
  m_messages.Clear();

  SelectRows({0, 1, 2});
  OnProperties([&](CItemPropDlg& dlg) {
    EXPECT_EQ(dlg.m_strTitle, "a");
    EXPECT_EQ(dlg.m_strURL, "http://127.0.0.1/a");
    EXPECT_EQ(dlg.m_strUpdate, "");
    EXPECT_EQ(dlg.m_strLocation, m_home.BookMark() + "/A/a.url");
    EXPECT_EQ(dlg.m_strSize, std::to_string(fs::file_size(dlg.m_strLocation)) + "バイト");
    EXPECT_TRUE(std::regex_match(dlg.m_strCreated, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")))
        << dlg.m_strCreated;
    dlg.m_strComment = "共通";
  });
  Command(ID_PROPERTY);
  for (const char* title : {"a", "b", "c"}) {
    EXPECT_EQ(Read(title).m_strComment, "共通") << title;
    EXPECT_EQ(Read(title).m_strURL, std::string("http://127.0.0.1/") + title);  // own URL kept
  }
  EXPECT_FALSE(Rewritten("d"));
  EXPECT_EQ((Strings{Cell(0, 4), Cell(1, 4), Cell(2, 4), Cell(3, 4)}),
            (Strings{"共通", "共通", "共通", ""}));

  // A new title for three items would be one file for all: refused, nothing renamed.
  OnProperties([](CItemPropDlg& dlg) { dlg.m_strTitle = "one"; });
  Command(ID_POPUP_ITEM_PROPERTY);
  EXPECT_EQ(m_messages.Texts(), (Strings{"ｱｲﾃﾑが変更できません"}));
  EXPECT_EQ(Files(), (Names{"a.url", "b.url", "c.url", "d.url"}));
  EXPECT_EQ(Titles(), (Strings{"a", "b", "c", "d"}));
}

TEST_F(ItemCommandsTest, TitleChangeRenamesTheFileOrIsRefusedWithoutLoss) {
  MakeItems({"a", "b"});
  Open();
  const std::string a = Bytes("a"), b = Bytes("b");
  SelectRows({0});
  // Taken by b (letter case not counting): both files stay, and the URL edit is not made.
  OnProperties([](CItemPropDlg& dlg) {
    dlg.m_strTitle = "B";
    dlg.m_strURL = "http://127.0.0.1/changed";
  });
  Command(ID_PROPERTY);
  EXPECT_EQ(m_messages.Texts(), (Strings{"ｱｲﾃﾑが変更できません"}));
  EXPECT_EQ(Files(), (Names{"a.url", "b.url"}));
  EXPECT_EQ(Bytes("a"), a);
  EXPECT_EQ(Bytes("b"), b);
  EXPECT_EQ(Titles(), (Strings{"a", "b"}));
  m_messages.Clear();

  // Letter case only, then the URL: the item moves with its content and takes the new URL.
  OnProperties([](CItemPropDlg& dlg) {
    dlg.m_strTitle = "A";
    dlg.m_strURL = "http://127.0.0.1/changed";
  });
  Command(ID_PROPERTY);
  EXPECT_TRUE(m_messages.Texts().empty());
  EXPECT_EQ(Files(), (Names{"A.url", "b.url"}));
  EXPECT_EQ(Read("A").m_strURL, "http://127.0.0.1/changed");
  EXPECT_EQ(Titles(), (Strings{"A", "b"}));
  EXPECT_EQ(Cell(0, 3), "http://127.0.0.1/changed");
}

// A rebuilt tree has no current folder: the rows stay, and every item command
// past its own selection test says so and changes nothing.
TEST_F(ItemCommandsTest, WithoutACurrentFolderEveryCommandSaysSo) {
  MakeItems({"a", "b"});
  Open();
  Tree()->OnUpdate(Tree(), 0, {});
  BKGuiTest::Pump();
  ASSERT_EQ(SelectedPath(), "");
  EXPECT_EQ(Titles(), (Strings{"a", "b"}));
  SelectRows({0});
  for (int id :
       {ID_ITEM_SET_TARGET, ID_ITEM_CLEAR_TARGET, ID_ITEM_DELETE, ID_ITEM_NEW, ID_PROPERTY}) {
    m_messages.Clear();
    Command(id);  // no dialog opens: the modal hook would fail the test
    EXPECT_EQ(m_messages.Texts(), (Strings{"ﾌｫﾙﾀﾞが選択されていません"})) << id;
  }
  EXPECT_EQ(Titles(), (Strings{"a", "b"}));
  EXPECT_EQ(Files(), (Names{"a.url", "b.url"}));
  EXPECT_FALSE(Rewritten("a"));
}

}  // namespace
