// The imports from the Tools menu, run in the main window with the
// new-folder dialog answered and the native choosers replaced.

#include "gui/main_window_fixture.h"
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "gui/import/favorites_folder_dlg.h"
#include "gui/import/import_choosers.h"
#include "gui/import/import_messages.h"
#include "support/scoped_env.h"
#include "gui/views/new_folder_dlg.h"

namespace {

const char* const kCaption = "ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します";

class ImportCommandsTest : public BKMainWindowFixture {
 protected:
  void SetUp() override {
    m_savedFolderChooser = BKFavoritesFolderChooser();
    m_savedFileChooser = BKBookmarkFileChooser();
    BKFavoritesFolderChooser() = [this](wxWindow*, const std::string& message,
                                        const std::string& dir) {
      m_choosers.push_back(message + "|" + dir);
      return m_strChosen;
    };
    BKBookmarkFileChooser() = [this](wxWindow*, const std::string& proposal) {
      m_choosers.push_back(proposal);
      return m_strChosen;
    };
    // The new-folder dialog: the import's caption and proposal, confirmed unchanged.
    BKGuiTest::ModalHandler() = [this](wxDialog* dialog) {
      auto* dlg = dynamic_cast<CNewFolderDlg*>(dialog);
      EXPECT_NE(dlg, nullptr);
      if (!dlg) return static_cast<int>(wxID_CANCEL);
      EXPECT_EQ(dlg->m_strCaption, kCaption);
      m_proposals.push_back(dlg->m_strName);
      return static_cast<int>(wxID_OK);
    };
  }
  void TearDown() override {
    BKFavoritesFolderChooser() = m_savedFolderChooser;
    BKBookmarkFileChooser() = m_savedFileChooser;
    BKMainWindowFixture::TearDown();
  }

  std::string m_strChosen;  // what the chooser answers; empty: cancel
  std::vector<std::string> m_choosers, m_proposals;
  BKFolderChooserFn m_savedFolderChooser;  // the program's own

 private:
  BKFileChooserFn m_savedFileChooser;
};

// The instruction shown in the dialog itself.
std::string InstructionOf(wxDialog* dialog) {
  for (wxWindow* child : dialog->GetChildren()) {
    if (auto* text = wxDynamicCast(child, wxStaticText)) return text->GetLabel().utf8_string();
  }
  return "";
}

TEST_F(ImportCommandsTest, FavoritesAreCopiedIntoANewFolderBelowTheSelection) {
  // A Wine prefix with Internet Explorer's favourites, one of them in a sub-folder.
  const std::string favorites = m_home.Dir() + "/wine/drive_c/users/someone/Favorites";
  m_home.WriteFile("wine/drive_c/users/someone/Favorites/Links/x.url",
                   "[InternetShortcut]\r\nURL=http://127.0.0.1:1/\r\n");
  m_home.WriteFile("wine/drive_c/users/someone/Favorites/desktop.ini", "x");
  BKScopedEnv wine("WINEPREFIX", m_home.Dir() + "/wine");
  MakeFolders({"A", "D"});
  Open();
  Select(Node("A"));
  m_strChosen = favorites;
  Command(ID_IMPORT_FAVORITES);

  EXPECT_EQ(m_proposals, (std::vector<std::string>{"IEのブックマーク"}));
  EXPECT_EQ(m_choosers, (std::vector<std::string>{
                            "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのお気に入りの場所を選択してください|" + favorites}));
  EXPECT_TRUE(m_messages.Texts().empty());
  EXPECT_TRUE(
      std::filesystem::exists(m_home.BookMark() + "/A/IEのブックマーク/Favorites/Links/x.url"));
  EXPECT_TRUE(
      std::filesystem::exists(m_home.BookMark() + "/A/IEのブックマーク/Favorites/desktop.ini"));
  // The tree was rebuilt from disk: it shows the copy.
  EXPECT_TRUE(Node("A/IEのブックマーク/Favorites/Links").IsOk());
  EXPECT_EQ(TreePaths(), DiskPaths());

  // Once more into A with the same name: the folder exists, nothing is chosen.
  Select(Node("A"));
  Command(ID_IMPORT_FAVORITES);
  ASSERT_FALSE(m_messages.Texts().empty());
  EXPECT_EQ(m_messages.Texts().back(), "ﾌｫﾙﾀﾞIEのブックマークは作成できませんでした");
  EXPECT_EQ(m_choosers.size(), 1u);
}

TEST_F(ImportCommandsTest, FavoritesCancelOrFailedCopyKeepTheEmptyFolder) {
  BKScopedEnv wine("WINEPREFIX", m_home.Dir() + "/no-wine");
  Open();
  // No favourites found: the second instruction, nothing preselected; then cancel.
  Command(ID_IMPORT_FAVORITES);
  EXPECT_EQ(m_choosers,
            (std::vector<std::string>{
                "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸの場所が分かりません。\nﾌﾞｯｸﾏｰｸを指定して下さい|"}));
  EXPECT_TRUE(m_messages.Texts().empty());
  EXPECT_TRUE(IsDir("IEのブックマーク"));
  EXPECT_TRUE(std::filesystem::is_empty(m_home.BookMark() + "/IEのブックマーク"));
  // No rebuild after a cancel: the new folder is still the selected node.
  EXPECT_EQ(SelectedPath(), "BookMark\\IEのブックマーク");

  // A copy that fails: the message, and the tree rebuilt all the same.
  Select(Node("IEのブックマーク"));
  m_strChosen = m_home.Dir() + "/missing";
  Command(ID_IMPORT_FAVORITES);
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"ﾌｧｲﾙのｺﾋﾟｰ中にエラーが発生しました"}));
  EXPECT_TRUE(IsDir("IEのブックマーク/IEのブックマーク"));
  EXPECT_EQ(TreePaths(), DiskPaths());
  // Rebuilt: the new folder's node, selected until then, has been replaced.
  EXPECT_NE(SelectedPath(), "BookMark\\IEのブックマーク\\IEのブックマーク");
}

// The program's own folder chooser: the instruction inside the dialog, above
// the folders, opened at the proposed folder with OK ready.
TEST_F(ImportCommandsTest, FavoritesChooserOpensAtTheProposedFolder) {
  const std::string favorites = m_home.Dir() + "/wine/drive_c/users/someone/Favorites";
  m_home.WriteFile("wine/drive_c/users/someone/Favorites/x.url",
                   "[InternetShortcut]\r\nURL=http://127.0.0.1:1/\r\n");
  BKScopedEnv home("HOME", m_home.Dir() + "/wine");
  BKFavoritesFolderChooser() = m_savedFolderChooser;
  const auto newFolder = BKGuiTest::ModalHandler();
  struct Seen {
    std::string title, instruction, path;
    bool ok = false;
  };
  std::vector<Seen> seen;
  int answer = wxID_OK;
  BKGuiTest::ModalHandler() = [&](wxDialog* dialog) {
    auto* dlg = dynamic_cast<CFavoritesFolderDlg*>(dialog);
    if (!dlg) return newFolder(dialog);
    seen.push_back({dlg->GetTitle().utf8_string(), InstructionOf(dlg), dlg->GetPath(),
                    dlg->FindWindow(wxID_OK)->IsEnabled()});
    return answer;
  };
  Open();

  {
    BKScopedEnv wine("WINEPREFIX", m_home.Dir() + "/wine");
    Command(ID_IMPORT_FAVORITES);
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "フォルダの参照");
  EXPECT_EQ(seen[0].instruction, "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのお気に入りの場所を選択してください");
  EXPECT_EQ(seen[0].path, favorites);
  EXPECT_TRUE(seen[0].ok);
  // What the dialog had selected is what the command copied.
  EXPECT_TRUE(std::filesystem::exists(m_home.BookMark() + "/IEのブックマーク/Favorites/x.url"));

  // No favourites: the two-line instruction, at the home folder; a cancel copies nothing.
  BKScopedEnv wine("WINEPREFIX", m_home.Dir() + "/no-wine");
  Select(Node("IEのブックマーク"));
  answer = wxID_CANCEL;
  Command(ID_IMPORT_FAVORITES);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].instruction,
            "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸの場所が分かりません。\nﾌﾞｯｸﾏｰｸを指定して下さい");
  EXPECT_EQ(seen[1].path, m_home.Dir() + "/wine");
  EXPECT_TRUE(seen[1].ok);
  EXPECT_TRUE(std::filesystem::is_empty(m_home.BookMark() + "/IEのブックマーク/IEのブックマーク"));
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(ImportCommandsTest, BookmarkFileIsReadIntoANewFolderBelowTheSelection) {
  // A bookmark file where the usual places put one, so that it is proposed.
  const std::string file = m_home.Dir() + "/.netscape/bookmarks.html";
  m_home.WriteFile(".netscape/bookmarks.html",
                   "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                   "<TITLE>Bookmarks</TITLE>\n"
                   "<H1>Bookmarks</H1>\n"
                   "<DL><p>\n"
                   "    <DT><H3>ニュース</H3>\n"
                   "    <DL><p>\n"
                   "        <DT><A HREF=\"http://127.0.0.1:1/\">技術</A>\n"
                   "    </DL><p>\n"
                   "</DL><p>\n");
  BKScopedEnv home("HOME", m_home.Dir());
  MakeFolders({"A"});
  Open();
  Select(Node("A"));
  m_strChosen = file;
  Command(ID_IMPORT_NETSCAPE);

  EXPECT_EQ(m_proposals, (std::vector<std::string>{"ネットスケープのブックマーク"}));
  EXPECT_EQ(m_choosers, (std::vector<std::string>{file}));
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"ﾌﾞｯｸﾏｰｸの移行に成功しました"}));
  BKItem item;
  ASSERT_TRUE(
      m_doc.ReadItem("BookMark\\A\\ネットスケープのブックマーク\\Bookmarks\\ニュース\\技術", item));
  EXPECT_EQ(item.m_strURL, "http://127.0.0.1:1/");
  EXPECT_TRUE(Node("A/ネットスケープのブックマーク/Bookmarks/ニュース").IsOk());
  EXPECT_EQ(TreePaths(), DiskPaths());

  // Once more into A with the same name: refused before any file is asked for.
  m_messages.Clear();
  Select(Node("A"));
  Command(ID_IMPORT_NETSCAPE);
  ASSERT_FALSE(m_messages.Texts().empty());
  EXPECT_EQ(m_messages.Texts().back(), "ﾌｫﾙﾀﾞネットスケープのブックマークは作成できませんでした");
  EXPECT_EQ(m_choosers.size(), 1u);
}

TEST_F(ImportCommandsTest, BookmarkFileCancelOrFailedImportKeepTheFolderWithoutRebuild) {
  BKScopedEnv home("HOME", m_home.Dir());  // no bookmark file anywhere: no proposal
  Open();
  // From the list pane, which passes the command on to the tree.
  List()->SetFocus();
  BKGuiTest::Pump();
  ASSERT_EQ(m_pFrame->GetActivePane(), List());
  Command(ID_IMPORT_NETSCAPE);
  EXPECT_EQ(m_choosers, (std::vector<std::string>{""}));
  EXPECT_TRUE(m_messages.Texts().empty());
  EXPECT_TRUE(std::filesystem::is_empty(m_home.BookMark() + "/ネットスケープのブックマーク"));
  EXPECT_EQ(SelectedPath(), "BookMark\\ネットスケープのブックマーク");

  // A file that cannot be read: the reader's message, then ours; no rebuild.
  Select(Node("ネットスケープのブックマーク"));
  m_strChosen = m_home.Dir() + "/missing.htm";
  Command(ID_IMPORT_NETSCAPE);
  ASSERT_GE(m_messages.Texts().size(), 2u);
  EXPECT_EQ(m_messages.Texts().back(), "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました");
  EXPECT_EQ(SelectedPath(), "BookMark\\ネットスケープのブックマーク\\ネットスケープのブックマーク");
}

TEST_F(ImportCommandsTest, BookmarkFileWithLinksThatCannotBeWrittenIsNoSuccess) {
  // A parent folder so deep that the new folder still fits below it but no
  // link of the import does: T, with no room for one, is not made.
  const std::string dest = "ネットスケープのブックマーク";
  std::string deep = "d", full;
  while (m_doc.FullPath("BookMark\\" + deep + "\\" + dest + "\\T\\Y.url", full)) deep += "d";
  ASSERT_TRUE(m_doc.FullPath("BookMark\\" + deep + "\\" + dest + "\\T", full));
  m_home.WriteFile("bookmarks.html",
                   "<H1>T</H1>\n<DL><p>\n"
                   "<DT><A HREF=\"http://127.0.0.1:1/y\">Y</A>\n"
                   "</DL><p>\n");
  BKScopedEnv home("HOME", m_home.Dir() + "/nowhere");
  m_home.MakeDir("Data/BookMark/" + deep);
  Open();
  Select(Node(deep));
  m_strChosen = m_home.Dir() + "/bookmarks.html";
  Command(ID_IMPORT_NETSCAPE);

  // The message for Y, then ours; never the success text.
  ASSERT_EQ(m_messages.Texts().size(), 2u);
  EXPECT_EQ(m_messages.Texts().back(), "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました");
  // What could be made is there, and the tree shows it.
  EXPECT_TRUE(IsDir(deep + "/" + dest));
  EXPECT_FALSE(IsDir(deep + "/" + dest + "/T"));
  EXPECT_EQ(TreePaths(), DiskPaths());
}

// Tools ▸ import of a browser's bookmarks is handled by the Tools menu:
// delivered there as a click does.
void MenuCommand(wxFrame* frame, int id) {
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  wxMenu* menu = nullptr;
  ASSERT_NE(bar->FindItem(id, &menu), nullptr);
  menu->SendEvent(id);
  BKGuiTest::Pump();
}

// Presses ｷｬﾝｾﾙ on every progress window shown; their titles go to seen.
void PressCancel(wxWindow* frame, std::vector<std::string>& seen) {
  for (wxWindow* w : wxTopLevelWindows) {
    if (w == frame || !w->IsShown() || w->IsBeingDeleted()) continue;
    seen.push_back(w->GetLabel().utf8_string());
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(click);
  }
}

// The long imports show the progress window over a disabled main window, and
// its ｷｬﾝｾﾙ stops them before anything is written: what was made stays, and
// the message says how much that is (and for a bookmark file, how to finish
// it in the same collection).
TEST_F(ImportCommandsTest, ImportsShowTheProgressWindowAndItsCancelStops) {
  m_home.WriteFile("bookmarks.html",
                   "<H1>T</H1>\n<DL><p>\n<DT><A HREF=\"http://127.0.0.1:1/y\">Y</A>\n</DL><p>\n");
  m_home.WriteFile("fav/Favorites/x.url", "[InternetShortcut]\r\nURL=http://127.0.0.1:1/\r\n");
  m_home.WriteFile(
      "u/.config/chromium/Default/Bookmarks",
      R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bar",)"
      R"( "children": [{"type": "url", "name": "Y", "url": "http://127.0.0.1:1/y"}]}}})");
  BKScopedEnv home("HOME", m_home.Dir() + "/nowhere");
  BKScopedEnv config("XDG_CONFIG_HOME", m_home.Dir() + "/u/.config");
  BKScopedEnv wine("WINEPREFIX", m_home.Dir() + "/no-wine");
  const std::string file = m_home.Dir() + "/bookmarks.html";
  struct Row {
    int command;
    std::string title, folder, message;
  };
  const Row rows[] = {
      {ID_IMPORT_NETSCAPE, "ﾌﾞｯｸﾏｰｸ移行中...", "ネットスケープのブックマーク",
       "ﾌﾞｯｸﾏｰｸの移行を中止しました。0 件のﾘﾝｸを取り込みました。\n"
       "残りは次のｺﾏﾝﾄﾞで取り込めます:\n\nveldrin --home '" +
           m_home.Dir() + "' import-bookmarks '" + file +
           "' --into 'BookMark' --name 'ネットスケープのブックマーク' --resume"},
      {ID_IMPORT_FAVORITES, "ｺﾋﾟｰ中...", "IEのブックマーク",
       "ﾌｧｲﾙのｺﾋﾟｰを中止しました。0 件のﾘﾝｸを取り込みました。"},
      {ID_IMPORT_CHROMIUM, "ﾌﾞｯｸﾏｰｸ移行中...", "Chromiumのブックマーク",
       "ﾌﾞｯｸﾏｰｸの移行を中止しました。0 件のﾘﾝｸを取り込みました。"},
  };
  m_strChosen = file;
  Open();
  for (const Row& row : rows) {
    std::vector<std::string> seen;  // titles of the progress windows clicked
    bool ownerEnabled = true;
    // The click is queued as the new folder is confirmed; it arrives before
    // the import starts.
    const auto newFolder = BKGuiTest::ModalHandler();
    BKGuiTest::ModalHandler() = [&](wxDialog* dialog) {
      wxTheApp->CallAfter([&] {
        ownerEnabled = m_pFrame->IsEnabled();
        PressCancel(m_pFrame, seen);
      });
      return newFolder(dialog);
    };
    if (row.command == ID_IMPORT_FAVORITES) m_strChosen = m_home.Dir() + "/fav/Favorites";
    if (row.command == ID_IMPORT_CHROMIUM)
      MenuCommand(m_pFrame, row.command);
    else
      Command(row.command);
    BKGuiTest::ModalHandler() = newFolder;

    EXPECT_EQ(seen, (std::vector<std::string>{row.title})) << row.title;
    EXPECT_FALSE(ownerEnabled) << row.title;
    EXPECT_TRUE(m_pFrame->IsEnabled()) << row.title;
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{row.message})) << row.folder;
    m_messages.Clear();
    // Stopped before the first link or file was written (the copy's own
    // folder is made before it starts).
    const std::string made = m_home.BookMark() + "/" + row.folder +
                             (row.command == ID_IMPORT_FAVORITES ? "/Favorites" : "");
    EXPECT_TRUE(std::filesystem::is_empty(made)) << row.folder;
    EXPECT_EQ(TreePaths(), DiskPaths()) << row.folder;
    // The bookmark-file import leaves its progress record beside the
    // settings, where the proposed --resume looks for it.
    if (row.command == ID_IMPORT_NETSCAPE) {
      bool recorded = false;
      for (const auto& entry : std::filesystem::directory_iterator(m_home.Dir())) {
        const std::string name = entry.path().filename().string();
        recorded |= name.rfind("Import-", 0) == 0 && entry.path().extension() == ".progress";
      }
      EXPECT_TRUE(recorded);
    }
  }
}

// ｷｬﾝｾﾙ pressed while a browser import waits for a message box of its own
// acts at the next line, not at the end of the block in hand (here: the whole
// import). The messages: a parent folder so deep that the new folder still
// fits below it but no link of the import does.
TEST_F(ImportCommandsTest, BrowserImportStopsAtTheLineAfterCancel) {
  const std::string dest = "Chromiumのブックマーク";
  std::string deep = "d", full;
  while (m_doc.FullPath("BookMark\\" + deep + "\\" + dest + "\\T\\x.url", full)) deep += "d";
  m_home.MakeDir("Data/BookMark/" + deep);
  m_home.WriteFile("u/.config/chromium/Default/Bookmarks",
                   R"({"roots": {"bookmark_bar": {"type": "folder", "name": "T", "children": [)"
                   R"({"type": "url", "name": "x", "url": "http://127.0.0.1:1/x"},)"
                   R"({"type": "url", "name": "y", "url": "http://127.0.0.1:1/y"},)"
                   R"({"type": "url", "name": "z", "url": "http://127.0.0.1:1/z"}]}}})");
  BKScopedEnv home("HOME", m_home.Dir() + "/nowhere");
  BKScopedEnv config("XDG_CONFIG_HOME", m_home.Dir() + "/u/.config");
  Open();
  Select(Node(deep));
  std::vector<std::string> seen;
  BKMessageHandler recorder = BKSetMessageHandler(nullptr);
  BKSetMessageHandler([&](const std::string& text, BKIcon icon, BKButtons buttons) {
    if (seen.empty()) PressCancel(m_pFrame, seen);
    return recorder(text, icon, buttons);
  });
  MenuCommand(m_pFrame, ID_IMPORT_CHROMIUM);
  BKSetMessageHandler(recorder);

  EXPECT_EQ(seen, (std::vector<std::string>{"ﾌﾞｯｸﾏｰｸ移行中..."}));
  // x's message, then ours: y and z were never tried.
  ASSERT_EQ(m_messages.Texts().size(), 2u);
  EXPECT_EQ(m_messages.Texts().back(), "ﾌﾞｯｸﾏｰｸの移行を中止しました。0 件のﾘﾝｸを取り込みました。");
  EXPECT_EQ(TreePaths(), DiskPaths());
}

// What an import could not bring in is said in its closing message: links too
// large to be an item file, and what a favourites copy left out.
TEST_F(ImportCommandsTest, ClosingMessagesCountWhatWasNotBroughtIn) {
  const std::string huge = "http://127.0.0.1:1/" + std::string(1100 * 1024, 'a');
  m_home.WriteFile("bookmarks.html",
                   "<DL><p>\n<DT><A HREF=\"http://127.0.0.1:1/y\">Y</A>\n"
                   "<DT><A HREF=\"" +
                       huge + "\">H</A>\n</DL><p>\n");
  m_home.WriteFile("u/.config/chromium/Default/Bookmarks",
                   R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bar", "children": [)"
                   R"({"type": "url", "name": "H", "url": ")" +
                       huge + R"("}]}}})");
  m_home.WriteFile("fav/Favorites/x.url", "[InternetShortcut]\r\nURL=http://127.0.0.1:1/\r\n");
  ASSERT_EQ(mkfifo((m_home.Dir() + "/fav/Favorites/pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(m_home.Dir() + "/none", m_home.Dir() + "/fav/Favorites/gone.url");
  BKScopedEnv home("HOME", m_home.Dir() + "/nowhere");
  BKScopedEnv config("XDG_CONFIG_HOME", m_home.Dir() + "/u/.config");
  BKScopedEnv wine("WINEPREFIX", m_home.Dir() + "/no-wine");
  const std::string tooLarge =
      "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました\n"
      "1 件のﾘﾝｸは取り込みませんでした。URL、ﾀｲﾄﾙかｺﾒﾝﾄがｱｲﾃﾑﾌｧｲﾙの上限 (1024 KiB) を超えています";
  Open();

  m_strChosen = m_home.Dir() + "/bookmarks.html";
  Command(ID_IMPORT_NETSCAPE);
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{tooLarge}));
  m_messages.Clear();
  MenuCommand(m_pFrame, ID_IMPORT_CHROMIUM);
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{tooLarge}));
  m_messages.Clear();

  m_strChosen = m_home.Dir() + "/fav/Favorites";
  Command(ID_IMPORT_FAVORITES);
  EXPECT_EQ(m_messages.Texts(),
            (std::vector<std::string>{
                "2 件はｺﾋﾟｰしませんでした (ｼﾝﾎﾞﾘｯｸﾘﾝｸ、FIFO、ｿｹｯﾄ、ﾃﾞﾊﾞｲｽ、読めないﾌｧｲﾙ)"}));
  EXPECT_TRUE(std::filesystem::exists(m_home.BookMark() + "/IEのブックマーク/Favorites/x.url"));
  EXPECT_EQ(TreePaths(), DiskPaths());
}

class BrowserImportTest : public ImportCommandsTest {
 protected:
  void MenuCommand(int id) { ::MenuCommand(m_pFrame, id); }
};

TEST_F(BrowserImportTest, ChromiumBookmarksLandInANewFolderBelowTheSelection) {
  BKScopedEnv home("HOME", m_home.Dir() + "/u");
  BKScopedEnv config("XDG_CONFIG_HOME", m_home.Dir() + "/u/.config");
  MakeFolders({"A"});
  Open();
  // No browser profile: said, and no folder asked for.
  MenuCommand(ID_IMPORT_CHROMIUM);
  EXPECT_EQ(m_messages.Texts(),
            (std::vector<std::string>{"Chromium系ﾌﾞﾗｳｻﾞのﾌﾞｯｸﾏｰｸが見つかりません"}));
  EXPECT_TRUE(m_proposals.empty());

  // A profile without a link (a new browser's): said, and no folder made.
  for (
      const char* empty :
      {R"({"roots": {}})",
       R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bookmarks bar", "children": []}}})"}) {
    m_messages.Clear();
    m_home.WriteFile("u/.config/chromium/Default/Bookmarks", empty);
    MenuCommand(ID_IMPORT_CHROMIUM);
    EXPECT_EQ(m_messages.Texts(),
              (std::vector<std::string>{
                  "Chromium系ﾌﾞﾗｳｻﾞのﾌﾞｯｸﾏｰｸにはﾘﾝｸがありません。取り込むものはありません"}))
        << empty;
    EXPECT_TRUE(m_proposals.empty()) << empty;
    EXPECT_EQ(DiskPaths(), (std::vector<std::string>{"BookMark", "BookMark\\A"})) << empty;
  }

  m_messages.Clear();
  m_home.WriteFile("u/.config/chromium/Default/Bookmarks",
                   R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bookmarks bar",)"
                   R"( "children": [{"type": "url", "name": "News/Tech",)"
                   R"( "url": "http://127.0.0.1:1/n"}]}}})");
  Select(Node("A"));
  MenuCommand(ID_IMPORT_CHROMIUM);
  EXPECT_EQ(m_proposals, (std::vector<std::string>{"Chromiumのブックマーク"}));
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"ﾌﾞｯｸﾏｰｸの移行に成功しました"}));
  BKItem item;
  ASSERT_TRUE(
      m_doc.ReadItem("BookMark\\A\\Chromiumのブックマーク\\Bookmarks bar\\News／Tech", item));
  EXPECT_EQ(item.m_strURL, "http://127.0.0.1:1/n");
  EXPECT_EQ(TreePaths(), DiskPaths());
}

}  // namespace

// Every filter but ALL shows a browser's export in each spelling of its ending;
// the labels stay as they were.
TEST(BookmarkFileChooser, EachFilterMatchesEverySpellingOfBothEndings) {
  const wxArrayString parts = wxSplit(BKBookmarkFileFilter(), '|', '\0');
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], L"HTM FILE(*.htm)");
  EXPECT_EQ(parts[2], L"HTML FILE (*.HTML)");
  EXPECT_EQ(parts[4], L"ALL (*.*)");
  for (size_t i = 1; i < parts.size(); i += 2) {
    for (const wchar_t* name : {L"bookmarks.htm", L"bookmarks.HTM", L"bookmarks.html",
                                L"bookmarks.HTML", L"ブックマーク.html"}) {
      bool matched = false;
      for (const wxString& pattern : wxSplit(parts[i], ';', '\0'))
        matched = matched || wxMatchWild(pattern, name);
      EXPECT_TRUE(matched) << parts[i - 1] << " " << wxString(name);
    }
  }
}

// The resume command reaches the collection the window was started with, its
// folder quoted for the shell whatever it holds; a window that found its own
// names none.
TEST(ImportStoppedMessage, NamesTheProgramDirectoryTheWindowWasGiven) {
  const std::string tail =
      " import-bookmarks '/b/it'\\''s.html' --into 'BookMark/A' --name 'N' --resume";
  EXPECT_EQ(BKImportStoppedMessage("/b/it's.html", "BookMark\\A\\N", 3),
            "ﾌﾞｯｸﾏｰｸの移行を中止しました。3 件のﾘﾝｸを取り込みました。\n"
            "残りは次のｺﾏﾝﾄﾞで取り込めます:\n\nveldrin" +
                tail);
  EXPECT_EQ(BKImportStoppedMessage("/b/it's.html", "BookMark\\A\\N", 3, "/h/Tom's $HOME/"),
            "ﾌﾞｯｸﾏｰｸの移行を中止しました。3 件のﾘﾝｸを取り込みました。\n"
            "残りは次のｺﾏﾝﾄﾞで取り込めます:\n\nveldrin --home '/h/Tom'\\''s $HOME'" +
                tail);
}
