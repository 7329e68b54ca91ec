/*
 * Checks the command line at two levels: BKCliMain called directly with a BKGuiStart to fill, and
 * the program run as a child process whose exit status and text are compared. The child tests
 * prepare folders, items and bookmark files in a temporary home and pass that home with --home, so
 * both sides meet only on disk. Status 0 means done, 1 a well-formed command that could not be
 * carried out, and 2 a usage error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "store/doc.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

namespace fs = std::filesystem;

// Passes the words on unchanged, so a test can put --home first, last or nowhere; CliTest::Cmd is
// for tests to which its place does not matter.
BKRunResult Veldrin(const BKTempHome& home, const std::vector<std::string>& args) {
  return BKVeldrinProcess(home, args).Wait();
}

class CliTest : public ::testing::Test {
 protected:
  BKRunResult Cmd(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", m_home.Dir()});
    return Veldrin(m_home, args);
  }
  BKTempHome m_home;
  // Must stay below m_home: members are initialized in the order they are declared, and this one
  // takes its folder from m_home.
  CBKDoc m_doc{m_home.DataDir()};
};

// The one command-line reader hands --home to the window; VELDRIN_HOME is left
// to BKPaths::Build, so that each is read in one place only.
TEST(CliMain, WithoutACommandTheWindowStartsWithTheHomeAsGiven) {
  // Set so that a reader that copied it would be caught: the row without arguments expects an
  // empty home, not /from/env.
  BKScopedEnv env("VELDRIN_HOME", "/from/env");
  struct Case {
    std::vector<std::string> args;
    int status;
    bool wanted;
    std::string home;
  } cases[] = {
      {{}, 0, true, ""},
      {{"--home", "/a b"}, 0, true, "/a b"},
      {{"--home=/c"}, 0, true, "/c"},
      {{"--home"}, 2, false, ""},
      {{"--home", "/d", "folders", "extra"}, 2, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"veldrin"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not grow or change from here on. The
    // closing null is not counted: for --home and "/a b" the count is 3 and argv has 4 entries.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    BKGuiStart gui;
    // Every row expects this to be replaced, even those with status 2: after "--home /d folders
    // extra" the home is empty, not /d.
    gui.m_strHome = "stale";
    EXPECT_EQ(BKCliMain(static_cast<int>(words.size()), argv.data(), &gui), c.status);
    EXPECT_EQ(gui.m_bWanted, c.wanted);
    EXPECT_EQ(gui.m_strHome, c.home);
  }
}

TEST_F(CliTest, VersionHelpAndUsageErrors) {
  BKRunResult run = Veldrin(m_home, {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Veldrin Version 1.0\n");
  run = Veldrin(m_home, {"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* command : {"folders", "items [FOLDER]", "import-bookmarks FILE", "survey"}) {
    EXPECT_NE(run.out.find(command), std::string::npos) << command;
  }
  const std::vector<std::vector<std::string>> usage = {{"bogus"},
                                                       {"items", "--bogus"},
                                                       {"folders", "extra"},
                                                       {"items", "A", "B"},
                                                       {"import-bookmarks"},
                                                       {"import-bookmarks", "f.html", "--name"},
                                                       {"--home"},
                                                       // Folders inside the collection only.
                                                       {"items", ".."},
                                                       {"items", "/etc"},
                                                       {"survey", "BookMark/../../x"},
                                                       {"survey", "/tmp"}};
  for (const auto& args : usage) {
    // A lone --home has to go without Cmd, whose own --home and folder before it would make it a
    // different command line.
    BKRunResult bad = args.size() == 1 && args[0] == "--home" ? Veldrin(m_home, args) : Cmd(args);
    EXPECT_EQ(bad.status, 2) << args[0] << " " << bad.err;
    EXPECT_FALSE(bad.err.empty());
  }
}

TEST_F(CliTest, FoldersAndItemsWithHomeBeforeOrAfterTheCommand) {
  m_home.MakeDir("Data/BookMark/News/Tech");
  m_home.MakeDir("Data/BookMark/Arts");
  BKItem item;
  item.m_strURL = "http://example.com/";
  item.m_strComment = "a\tb";
  // Year, month, weekday, day, hour, minute, second, millisecond: 2000, 5, 1, 21, 3, 9 are listed
  // as 2000/05/01 21:03:09. The weekday, left at 0, does not show there.
  item.m_stLastUpdate = {2000, 5, 0, 1, 21, 3, 9, 0};
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\News\\表示", item));
  // Starts afresh, or the comment and date of the first item would turn up in the second one's
  // row.
  item = BKItem{};
  item.m_strURL = "http://b/";
  item.m_bSearchTaisyo = 0;
  item.m_strSearchedStatus = "ｴﾗｰ";
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\News\\b", item));

  BKRunResult run = Veldrin(m_home, {"--home", m_home.Dir(), "folders"});
  EXPECT_EQ(run.status, 0) << run.err;
  // A parent comes before its children and siblings go by name: Arts precedes News although it was
  // made later.
  EXPECT_EQ(run.out, "BookMark\nBookMark\\Arts\nBookMark\\News\nBookMark\\News\\Tech\n");

  // The columns are name, search flag, date, URL, comment and status. Empty ones keep their tabs,
  // and the tab inside the comment became a space, as it would otherwise add a column.
  const std::string listing =
      "b\t0\t\thttp://b/\t\tｴﾗｰ\n"
      "表示\t1\t2000/05/01 21:03:09\thttp://example.com/\ta b\t\n";
  for (const char* folder : {"BookMark\\News", "BookMark/News/", "News"}) {
    run = Veldrin(m_home, {"items", folder, "--home", m_home.Dir()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, listing) << folder;
  }
  // Without a folder the items directly in BookMark are listed. Both items lie in News, so nothing
  // is printed and that is no error.
  run = Cmd({"items"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  run = Cmd({"items", "BookMark/None"});
  EXPECT_EQ(run.status, 1);
}

// Names made outside the program may hold control characters: the terminal
// gets them escaped, never raw.
TEST_F(CliTest, ControlCharactersInNamesArePrintedEscaped) {
  m_home.MakeDir("Data/BookMark/E\x1b[2J");
  BKItem item;
  item.m_strURL = "http://a/\x7f";
  // Split in two because a hex escape takes all hex digits that follow: in one literal the 1 of
  // "1m" would become part of \x9b.
  item.m_strComment =
      "c\xc2\x9b"
      "1m";  // U+009B, a terminal's CSI
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\E\x1b[2J\\t\x1b]0 x\x07", item));
  BKRunResult run = Cmd({"folders"});
  EXPECT_EQ(run.out, "BookMark\nBookMark\\E\\x1B[2J\n");
  run = Cmd({"items", "E\x1b[2J"});
  EXPECT_EQ(run.out, "t\\x1B]0 x\\x07\t1\t\thttp://a/\\x7F\tc\\u009B1m\t\n");
}

TEST_F(CliTest, ImportBookmarksOnceThenRefusesTheSameName) {
  m_home.WriteFile("bookmarks.html",
                   "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                   "<TITLE>Bookmarks</TITLE>\n"
                   "<H1>Menu</H1>\n"
                   "<DL><p>\n"
                   "    <DT><A HREF=\"http://u1/\">L1</A>\n"
                   "</DL><p>\n");
  const std::string file = m_home.Dir() + "/bookmarks.html";
  // The folder used when no --name is given. The H1 heading becomes the folder Menu below it.
  const std::string dest = m_home.BookMark() + "/ネットスケープのブックマーク";
  BKRunResult run = Cmd({"import-bookmarks", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ﾌﾞｯｸﾏｰｸの移行に成功しました\n");
  BKItem item;
  ASSERT_TRUE(item.Read(dest + "/Menu/L1.url"));
  EXPECT_EQ(item.m_strURL, "http://u1/");

  run = Cmd({"import-bookmarks", file});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "同じ名前のﾌｫﾙﾀﾞが既に存在します\n");

  m_home.MakeDir("Data/BookMark/Sub");
  // Options may stand before or after the file, and --name takes its value after "=" as well as in
  // the next word.
  run = Cmd({"import-bookmarks", "--into", "BookMark/Sub", file, "--name=Mine"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(m_home.BookMark() + "/Sub/Mine/Menu/L1.url"));

  run = Cmd({"import-bookmarks", file, "--name", "a;b"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, ":/,;*?\"<>|\\はﾌｫﾙﾀﾞ名に使用できません\n");

  run = Cmd({"import-bookmarks", m_home.Dir() + "/none.html", "--name", "X"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました"), std::string::npos);
  EXPECT_FALSE(fs::exists(m_home.BookMark() + "/X"));  // nothing made for a missing file

  // A leading tag the reader does not know (as Safari writes <HTML>) is passed over.
  m_home.WriteFile("safari.html", "<HTML>\n<DL><p>\n<DT><A HREF=\"http://s/\">S</A>\n");
  run = Cmd({"import-bookmarks", m_home.Dir() + "/safari.html", "--name", "Y"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_directory(m_home.BookMark() + "/Y"));

  // --into names a folder inside the collection, BookMark or not at its start.
  run = Cmd({"import-bookmarks", file, "--into", "Sub", "--name", "Z"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(m_home.BookMark() + "/Sub/Z/Menu/L1.url"));
  // Leaving the collection is a usage error, unlike the bad folder name above, which gives 1.
  run = Cmd({"import-bookmarks", file, "--into", "../..", "--name", "W"});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fs::exists(m_home.Dir() + "/../W"));
}

}  // namespace
