// The main window driven for real under Xvfb: menus, tree filling, command
// routing by focus, selection → list, opening a URL, folder create, delete and
// properties.

#include <glib.h>
#include <sys/stat.h>
#include <wx/display.h>

#include <fstream>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include "gui/widgets/launch.h"
#include "gui/app/menus.h"
#include "gui/views/popup_menus.h"
#include "gui/app/status_bar.h"
#include "gui/main_window_fixture.h"
#include "support/launch_recorder.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "support/veldrin_process.h"
#include "gui/views/folder_prop_dlg.h"
#include "gui/views/new_folder_dlg.h"

namespace {

class MainWindowTest : public BKMainWindowFixture {};

TEST_F(MainWindowTest, FrameHasCaptionPanesAndStatusBar) {
  Open();
  EXPECT_EQ(m_pFrame->GetTitle().utf8_string(), "Veldrin");
  EXPECT_EQ(m_pFrame->GetSplitter()->GetSashPosition(), 200);
  EXPECT_EQ(m_pFrame->GetStatusBarPane()->GetFieldsCount(), 5);
  EXPECT_EQ(m_pFrame->GetStatusBarPane()->PaneText(0).utf8_string(), "ﾚﾃﾞｨ");
  // The status bar toggle hides the bar and takes the check mark with it.
  Command(ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(m_pFrame->GetStatusBarPane()->IsShown());
  wxUpdateUIEvent check(ID_VIEW_STATUS_BAR);
  m_pFrame->ProcessWindowEvent(check);
  EXPECT_FALSE(check.GetChecked());
  Command(ID_VIEW_STATUS_BAR);
  EXPECT_TRUE(m_pFrame->GetStatusBarPane()->IsShown());
}

TEST_F(MainWindowTest, MenusCarryEveryCommandWithItsText) {
  Open();
  struct Entry {
    int command;
    const char* text;
  };
  const Entry bar[] = {
      {32788, "調査開始(&S)"},
      {32792, "選択されたﾌｫﾙﾀﾞから下を調査(&U)"},
      {57665, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"},
      {32772, "ﾌｫﾙﾀﾞを作成(&N)"},
      {32771, "ﾌｫﾙﾀﾞを削除(&D)"},
      {32777, "ｱｲﾃﾑを調査対象にする(&A)"},
      {32778, "ｱｲﾃﾑを調査対象から外す(&R)"},
      {32780, "ｱｲﾃﾑを作成(&H)"},
      {32779, "ｱｲﾃﾑを削除(&K)"},
      {32776, "ﾌﾟﾛﾊﾟﾃｨ(&R)"},
      {32799, "ｱｲﾃﾑを開く(&O)"},
      {32797, "変更内容を表示(&C)"},
      {32786, "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸを読み込む(&I)"},
      {32787, "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸを読み込む(&N)"},
      {32789, "ﾛｸﾞﾌｧｲﾙを表示(&L)"},
      {59393, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
      {57664, "Veldrin のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
  };
  for (const Entry& e : bar) {
    ASSERT_LT(BKWxId(e.command), 32767);
    wxMenuItem* item = m_pFrame->GetMenuBar()->FindItem(BKWxId(e.command));
    ASSERT_NE(item, nullptr) << e.command;
    EXPECT_EQ(item->GetItemLabel().utf8_string(), e.text) << e.command;
  }
  const char* titles[] = {"調査(&F)", "操作(&S)", "ﾂｰﾙ(&T)", "表示(&V)", "ﾍﾙﾌﾟ(&H)"};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(m_pFrame->GetMenuBar()->GetMenuLabel(i).utf8_string(), titles[i]);

  // The pop-ups of the tree (134) and the list (140), entry by entry in order.
  using Entries = std::vector<std::pair<int, std::string>>;
  auto entries = [](wxMenu* menu) {
    Entries found;
    for (wxMenuItem* item : menu->GetMenuItems())
      found.emplace_back(item->GetId(), item->GetItemLabel().utf8_string());
    delete menu;
    return found;
  };
  EXPECT_EQ(entries(BKCreateTreePopup()),
            (Entries{{BKWxId(32773), "ﾌｫﾙﾀﾞを削除(&D)"},
                     {BKWxId(32774), "ﾌｫﾙﾀﾞを作成(&N)"},
                     {BKWxId(32793), "選択されたﾌｫﾙﾀﾞから下を調査(&U)"},
                     {BKWxId(32775), "ﾌﾟﾛﾊﾟﾃｨ(&R)"}}));
  EXPECT_EQ(entries(BKCreateListPopup()), (Entries{{BKWxId(32781), "ｱｲﾃﾑを調査対象にする(&A)"},
                                                   {BKWxId(32782), "ｱｲﾃﾑを調査対象から外す(&R)"},
                                                   {BKWxId(32783), "ｱｲﾃﾑを削除(&K)"},
                                                   {BKWxId(32784), "ｱｲﾃﾑを作成(&H)"},
                                                   {BKWxId(32785), "ﾌﾟﾛﾊﾟﾃｨ(&R)"},
                                                   {BKWxId(32803), "ｱｲﾃﾑを開く(&O)"},
                                                   {BKWxId(32798), "変更内容を表示(&C)"}}));
}

TEST_F(MainWindowTest, ListHasItsFiveColumnsOnceAlsoAfterASecondSetUp) {
  Open();
  const std::pair<const char*, int> columns[] = {
      {"名前", 200}, {"調査対象", 60}, {"更新日時", 0}, {"URL", 130}, {"コメント", 100}};
  // The update time is shown whole in the list's font, whatever that font is.
  const int timeWidth = List()->GetTextExtent(L"2026/12/10 10:00:00").GetWidth();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(List()->GetColumnCount(), 5) << pass;
    for (int i = 0; i < 5; ++i) {
      wxListItem column;
      column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
      List()->GetColumn(i, column);
      EXPECT_EQ(column.GetText().utf8_string(), columns[i].first) << i;
      if (i == CFriendListView::COL_UPDATE) {
        EXPECT_GT(column.GetWidth(), timeWidth);
        EXPECT_LT(column.GetWidth(), timeWidth + 40);
      } else {
        EXPECT_EQ(column.GetWidth(), columns[i].second) << i;
      }
      EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_LEFT) << i;
    }
    List()->OnInitialUpdate();
  }
  EXPECT_TRUE(List()->InReportView());
  EXPECT_FALSE(List()->HasFlag(wxLC_SINGLE_SEL));
  EXPECT_FALSE(List()->HasFlag(wxLC_EDIT_LABELS));
  EXPECT_FALSE(List()->HasFlag(wxLC_SORT_ASCENDING) || List()->HasFlag(wxLC_SORT_DESCENDING));
}

TEST_F(MainWindowTest, TreeFillsFromFolderListAndBuildsPaths) {
  MakeFolders({"A/B/C", "D"});
  Open();
  wxTreeItemId root = Tree()->GetBookMarkItem();
  ASSERT_TRUE(root.IsOk());
  EXPECT_EQ(Tree()->GetItemText(root).utf8_string(), "BookMark");
  EXPECT_EQ(Children(root), (std::vector<std::string>{"A", "D"}));
  wxTreeItemId a = Child(root, "A"), b = Child(a, "B"), c = Child(b, "C");
  ASSERT_TRUE(c.IsOk());
  EXPECT_TRUE(Children(c).empty());
  EXPECT_EQ(Tree()->GetItemImage(root), 2);
  EXPECT_EQ(Tree()->GetItemImage(c), 0);
  EXPECT_EQ(Tree()->GetItemImage(c, wxTreeItemIcon_Selected), 1);
  // An expanded selected folder is open too; the root keeps its own picture.
  EXPECT_EQ(Tree()->GetItemImage(a, wxTreeItemIcon_SelectedExpanded), 1);
  EXPECT_EQ(Tree()->GetItemImage(root, wxTreeItemIcon_SelectedExpanded), 2);

  std::string path = "untouched";
  EXPECT_TRUE(Tree()->GetSelectedFolderPath(path).IsOk());  // BookMark is current at start
  EXPECT_EQ(path, "BookMark");
  Tree()->RefreshFolders();  // a rebuilt tree has no current folder
  path = "untouched";
  EXPECT_FALSE(Tree()->GetSelectedFolderPath(path).IsOk());
  EXPECT_EQ(path, "untouched");
  root = Tree()->GetBookMarkItem();
  c = Node("A/B/C");
  Select(c);
  EXPECT_TRUE(Tree()->GetSelectedFolderPath(path).IsOk());
  EXPECT_EQ(path, "BookMark\\A\\B\\C");
  Select(root);
  Tree()->GetSelectedFolderPath(path);
  EXPECT_EQ(path, "BookMark");
  std::string prefix;
  EXPECT_TRUE(Tree()->GetParentPath(prefix, c));
  EXPECT_EQ(prefix, "BookMark\\A\\B\\");
  EXPECT_FALSE(Tree()->GetParentPath(prefix, wxTreeItemId()));
}

TEST_F(MainWindowTest, CommandsGreyedUnlessTheActivePaneHandlesThem) {
  Open();
  FocusPane(Tree());
  EXPECT_TRUE(Enabled(ID_FOLDER_NEW));
  EXPECT_TRUE(Enabled(ID_FOLDER_DELETE));
  EXPECT_TRUE(Enabled(ID_PROPERTY));  // folder properties here
  EXPECT_FALSE(Enabled(ID_ITEM_NEW));
  EXPECT_FALSE(Enabled(ID_ITEM_SET_TARGET));
  EXPECT_TRUE(Enabled(ID_SURVEY_ALL));
  EXPECT_TRUE(Enabled(ID_SHOW_LOG));
  EXPECT_TRUE(Enabled(ID_APP_ABOUT));

  FocusPane(List());
  EXPECT_FALSE(Enabled(ID_FOLDER_NEW));
  EXPECT_FALSE(Enabled(ID_FOLDER_DELETE));
  // The survey, import and log commands act from either pane.
  EXPECT_TRUE(Enabled(ID_SURVEY_ALL));
  EXPECT_TRUE(Enabled(ID_SURVEY_FROM_SELECTED));
  EXPECT_TRUE(Enabled(ID_SHOW_LOG));
  EXPECT_TRUE(Enabled(ID_IMPORT_NETSCAPE));
  // Item commands belong to the list alone; 32776 is the item properties here.
  EXPECT_TRUE(Enabled(ID_ITEM_NEW));
  EXPECT_TRUE(Enabled(ID_ITEM_SET_TARGET));
  EXPECT_TRUE(Enabled(ID_PROPERTY));

  Command(ID_PREV_PANE);
  EXPECT_EQ(m_pFrame->GetActivePane(), Tree());
}

TEST_F(MainWindowTest, SelectionFillsTheListWithRowsAndPictures) {
  MakeFolders({"A", "E"});
  WriteItem("BookMark\\A", "p1", "http://127.0.0.1:1/", 1, {2000, 3, 0, 8, 2, 3, 4, 0});
  WriteItem("BookMark\\A", "p2", "http://127.0.0.1:2/x", 0);
  BKItem failed;
  failed.m_strTitle = "p3";
  failed.m_strSearchedStatus = "Error:のURLの形式が不正です";
  failed.m_strComment = "コメント";
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\A\\p3", failed));
  Open();
  EXPECT_EQ(List()->GetItemCount(), 0);  // BookMark, current at start, holds no items

  wxTreeItemId a = Child(Tree()->GetBookMarkItem(), "A");
  Select(a);
  ASSERT_EQ(List()->GetItemCount(), 3);
  EXPECT_EQ(Cell(0, 0), "p1");
  EXPECT_EQ(Cell(0, 1), "○");
  EXPECT_EQ(Cell(0, 2), "2000/03/08 02:03:04");
  EXPECT_EQ(Cell(0, 3), "http://127.0.0.1:1/");
  EXPECT_EQ(Cell(1, 1), "×");
  EXPECT_EQ(Cell(1, 2), "");
  EXPECT_EQ(Cell(2, 4), "コメント");
  // Before a survey in this run: only plain and error pictures.
  EXPECT_EQ(Image(0), 0);
  EXPECT_EQ(Image(1), 0);
  EXPECT_EQ(Image(2), 2);

  // A hint without a folder leaves the rows; an empty folder empties the list.
  List()->OnUpdate(nullptr, 0, {});
  EXPECT_EQ(List()->GetItemCount(), 3);
  Select(Child(Tree()->GetBookMarkItem(), "E"));
  EXPECT_EQ(List()->GetItemCount(), 0);
}

TEST_F(MainWindowTest, DoubleClickOpensTheFirstSelectedUrlOrSaysThereIsNone) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "a", "http://127.0.0.1:9/page");
  WriteItem("BookMark\\A", "b", "");
  Open();
  Select(Child(Tree()->GetBookMarkItem(), "A"));
  BKLaunchRecorder browser(BKBrowserLauncher(), true);
  const std::vector<std::string>& opened = browser.m_targets;
  auto activate = [&](long row) {
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, List()->GetId());
    event.m_itemIndex = row;
    List()->GetEventHandler()->ProcessEvent(event);
  };
  activate(0);  // nothing selected: nothing happens
  List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  activate(1);
  List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  activate(1);  // the first selected row counts, not the one clicked
  // A real double click on the empty area below the rows opens it too.
  const wxRect list = List()->GetScreenRect();
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.GetBottomLeft() + wxPoint(list.width / 2, -20));
  BKGuiTest::Pump();
  mouse.MouseDblClick();
  for (int i = 0; i < 200 && opened.size() < 2; ++i) {
    wxMilliSleep(5);
    BKGuiTest::Pump();
  }
  EXPECT_EQ(opened, (std::vector<std::string>(2, "http://127.0.0.1:9/page")));
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"URLがありません"}));
}

TEST_F(MainWindowTest, CreateFolderUnderSelectionOrRootWithTheRules) {
  MakeFolders({"A", "C"});
  Open();
  std::string name;
  BKGuiTest::ModalHandler() = [&](wxDialog* dialog) {
    auto* dlg = dynamic_cast<CNewFolderDlg*>(dialog);
    EXPECT_NE(dlg, nullptr);
    if (!dlg) return static_cast<int>(wxID_CANCEL);
    EXPECT_EQ(dlg->m_strCaption, "新規ﾌｫﾙﾀﾞの作成");
    EXPECT_EQ(dlg->m_strName, "新しいフォルダ");
    if (name.empty()) return static_cast<int>(wxID_CANCEL);
    dlg->m_strName = name;
    return static_cast<int>(wxID_OK);
  };
  Tree()->RefreshFolders();  // a rebuilt tree has no current folder
  wxTreeItemId root = Tree()->GetBookMarkItem();

  // Nothing selected: under the root, as its last child although "B" sorts earlier.
  name = "B";
  Command(ID_FOLDER_NEW);
  EXPECT_EQ(Children(root), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_TRUE(std::filesystem::is_directory(m_home.BookMark() + "/B"));
  std::string path;
  Tree()->GetSelectedFolderPath(path);
  EXPECT_EQ(path, "BookMark\\B");

  // Under the selected folder, from the tree's pop-up command.
  Select(Child(root, "A"));
  name = "新しいフォルダ";
  Command(ID_POPUP_FOLDER_NEW);
  EXPECT_TRUE(std::filesystem::is_directory(m_home.BookMark() + "/A/新しいフォルダ"));
  EXPECT_TRUE(Child(Child(root, "A"), "新しいフォルダ").IsOk());
  EXPECT_TRUE(m_messages.Texts().empty());

  name = "a?b";
  Command(ID_FOLDER_NEW);
  EXPECT_EQ(m_messages.Texts(),
            (std::vector<std::string>{":/,;*?\"<>|\\はﾌｫﾙﾀﾞ名に使用できません"}));
  m_messages.Clear();

  // Taken name: the store's message, then ours, and no node.
  Select(root);
  name = "C";
  Command(ID_FOLDER_NEW);
  ASSERT_FALSE(m_messages.Texts().empty());
  EXPECT_EQ(m_messages.Texts().back(), "ﾌｫﾙﾀﾞCは作成できませんでした");
  EXPECT_EQ(Children(root), (std::vector<std::string>{"A", "C", "B"}));

  name.clear();  // cancel: nothing at all
  m_messages.Clear();
  Command(ID_FOLDER_NEW);
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(MainWindowTest, DeleteFolderAsksAndRemovesTheBranch) {
  MakeFolders({"A/B", "D"});
  Open();
  Tree()->RefreshFolders();  // a rebuilt tree has no current folder
  Command(ID_FOLDER_DELETE);
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"削除するﾌｫﾙﾀﾞが選択されいません"}));
  m_messages.Clear();

  wxTreeItemId root = Tree()->GetBookMarkItem();
  Select(Child(root, "A"));
  m_messages.QueueAnswer(BKAnswer::no);
  Command(ID_FOLDER_DELETE);
  ASSERT_EQ(m_messages.Entries().size(), 1u);
  EXPECT_EQ(m_messages.Entries()[0].text, "BookMark\\Aに含まれる全てのﾌｫﾙﾀﾞとｱｲﾃﾑを削除します");
  EXPECT_EQ(m_messages.Entries()[0].buttons, BKButtons::yesNo);
  EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::question);
  EXPECT_TRUE(std::filesystem::exists(m_home.BookMark() + "/A/B"));

  m_messages.QueueAnswer(BKAnswer::yes);
  Command(ID_POPUP_FOLDER_DELETE);
  EXPECT_EQ(Children(root), (std::vector<std::string>{"D"}));
  EXPECT_FALSE(std::filesystem::exists(m_home.BookMark() + "/A"));
  std::string path;
  Tree()->GetSelectedFolderPath(path);
  EXPECT_EQ(path, "BookMark");
}

TEST_F(MainWindowTest, FolderPropertiesShowTheStoreSummaryOrBeep) {
  MakeFolders({"A/B"});
  WriteItem("BookMark\\A", "x", "http://127.0.0.1:1/");
  Open();
  Tree()->RefreshFolders();  // a rebuilt tree has no current folder
  Command(ID_PROPERTY);  // nothing selected: a beep, no dialog (the hook would fail)
  int shown = 0;
  BKGuiTest::ModalHandler() = [&](wxDialog* dialog) {
    auto* dlg = dynamic_cast<CFolderPropDlg*>(dialog);
    EXPECT_NE(dlg, nullptr);
    if (dlg) {
      ++shown;
      EXPECT_EQ(dlg->m_strName, "A");
      EXPECT_EQ(dlg->m_strContents, "ﾌｧｲﾙ数: 1、ﾌｫﾙﾀﾞ数: 1");
    }
    return static_cast<int>(wxID_OK);
  };
  Select(Child(Tree()->GetBookMarkItem(), "A"));
  Command(ID_POPUP_FOLDER_PROPERTY);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(m_messages.Texts().empty());
}

// The real program under a window manager, in an X server of its own: there the
// window's first show waits for the manager to report the frame extents, a path
// the suite's bare server never takes. The script waits for the manager to
// announce that support, then for the window to be on screen, and ends the program.
TEST(MainWindowUnderWindowManager, OpensWithoutGtkCriticals) {
  const char* script = R"(
openbox >/dev/null 2>&1 &
wait_for() {
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -gt 400 ] && return 1
    sleep 0.05
  done
}
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_REQUEST_FRAME_EXTENTS; }
window_shown() {
  kill -0 $app 2>/dev/null || return 0
  xwininfo -name Veldrin 2>/dev/null | grep -q IsViewable
}
wait_for wm_ready || { echo "openbox did not start" >&2; exit 90; }
"$@" &
app=$!
wait_for window_shown || { echo "no window on screen" >&2; kill $app; exit 91; }
kill $app 2>/dev/null || { echo "the program ended by itself" >&2; exit 92; }
wait $app
exit 0
)";
  BKTempHome home;
  BKScopedEnv runtime("XDG_RUNTIME_DIR", home.Dir());
  BKVeldrinProcess process(
      home, {"--home", home.Dir()},
      {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script, "sh"});
  BKRunResult run = process.Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("CRITICAL"), std::string::npos) << run.err;
}

}  // namespace

// A new window opens in the middle of the screen's usable area, wholly on it.
TEST(MainWindowPlacement, CentredAndWhollyOnEveryScreen) {
  const wxRect areas[] = {{0, 0, 1024, 768}, {0, 0, 1280, 1024}, {0, 27, 1280, 997}};
  for (const wxRect& area : areas) {
    const wxRect rect = BKInitialFrameRect(area);
    EXPECT_TRUE(area.Contains(rect)) << area.width << "x" << area.height;
    EXPECT_NEAR(rect.x - area.x, area.GetRight() - rect.GetRight(), 1) << area.width;
    EXPECT_NEAR(rect.y - area.y, area.GetBottom() - rect.GetBottom(), 1) << area.height;
    EXPECT_GE(rect.width, area.width / 2);
  }
}

TEST_F(MainWindowTest, OpensCentredOnTheScreen) {
  Open();
  const wxRect area = wxDisplay(0u).GetClientArea();
  const wxRect rect = m_pFrame->GetScreenRect();
  EXPECT_TRUE(area.Contains(rect));
  EXPECT_EQ(rect, BKInitialFrameRect(area));
}

// Without a working browser the program says so in its own box, in Japanese,
// with the URL and the opener's reason: an opener that cannot start, and one
// that starts and then fails (what xdg-open does when no browser runs).
TEST_F(MainWindowTest, OpeningAPageWithoutABrowserSaysWhyWithTheUrl) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "a", "http://127.0.0.1:9/page?x=1&y=2");
  Open();
  Select(Node("A"));
  List()->Select(0);
  const std::string savedOpener = BKUrlOpener();
  BKScratchDir dir;
  const std::string failing = dir.Dir() + "/opener";
  {
    std::ofstream script(failing);
    script << "#!/bin/sh\necho \"no method available for opening '$1'\" >&2\nexit 3\n";
  }
  chmod(failing.c_str(), 0755);
  const struct {
    std::string opener;
    std::string reason;
  } cases[] = {{failing, "no method available for opening 'http://127.0.0.1:9/page?x=1&y=2'"},
               {dir.Dir() + "/missing-opener", "missing-opener"}};
  for (const auto& c : cases) {
    m_messages.Clear();
    BKUrlOpener() = c.opener;
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, List()->GetId());
    event.m_itemIndex = 0;
    List()->GetEventHandler()->ProcessEvent(event);
    // The opener's end comes as a GLib child watch, which wakes no idle
    // handler: each pass blocks until the main loop has something to dispatch.
    bool expired = false;
    const guint timer = g_timeout_add(
        60000,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &expired);
    while (m_messages.Entries().empty() && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timer);
    ASSERT_FALSE(m_messages.Entries().empty()) << c.opener;
    const std::string& text = m_messages.Entries()[0].text;
    EXPECT_EQ(text.rfind("ﾌﾞﾗｳｻﾞで次の URL を開けませんでした。", 0), 0u) << text;
    EXPECT_NE(text.find("\nhttp://127.0.0.1:9/page?x=1&y=2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("理由: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
  BKUrlOpener() = savedOpener;
}
