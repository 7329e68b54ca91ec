/*
 * Runs the folder operations of CBKDoc on real directory trees: listing, summing up, moving,
 * creating and deleting, and then the notices it sends to its views. The fixture gives each test
 * its own temporary home and a document on that home's data folder. Tests name folders with
 * backslashes when they call the document and with slashes when they look at the disk. A
 * BKMessageRecorder set up before a call collects the messages, so their text and number can be
 * checked. The two tests of successful deletion do their work in a child process, because they
 * depend on process-wide state or on a private mount.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/paths.h"
#include "store/doc.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// m_home must stay declared before m_doc: members are built in that order, and m_doc takes its
// folder from m_home.
class DocFoldersTest : public ::testing::Test {
 protected:
  // Gives the disk path for a path below the BookMark folder; rel uses slashes here, not the
  // document's backslashes.
  std::string BM(const std::string& rel) const { return m_home.BookMark() + "/" + rel; }
  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(DocFoldersTest, EnumerationIsDepthFirstAndSortedByName) {
  Strings folders;
  ASSERT_TRUE(m_doc.GetAllFolders(folders));
  EXPECT_EQ(folders, Strings{"BookMark"});  // an empty root

  // Made out of order on purpose. Alpha and alpha are two folders that differ in case alone, and
  // beta must come before Gamma, which a plain byte order would reverse.
  for (const char* d : {"beta", "Alpha/x", "Alpha/W", "alpha", "Gamma"})
    m_home.MakeDir("Data/BookMark/" + std::string(d));
  m_home.WriteFile("Data/BookMark/aaa.url", "[InternetShortcut]\r\n");  // files are no folders
  folders.clear();
  ASSERT_TRUE(m_doc.GetAllFolders(folders));
  EXPECT_EQ(folders,
            (Strings{"BookMark", "BookMark\\Alpha", "BookMark\\Alpha\\W", "BookMark\\Alpha\\x",
                     "BookMark\\alpha", "BookMark\\beta", "BookMark\\Gamma"}));

  // The list is added to, not replaced, and the folder asked for comes first, before those below
  // it.
  folders = {"kept"};
  ASSERT_TRUE(m_doc.GetFoldersBelow("BookMark\\Alpha", folders));
  EXPECT_EQ(folders,
            (Strings{"kept", "BookMark\\Alpha", "BookMark\\Alpha\\W", "BookMark\\Alpha\\x"}));

  // A refused call must leave the list as it was, here empty.
  folders.clear();
  EXPECT_FALSE(m_doc.GetFoldersBelow("BookMark\\missing", folders));
  EXPECT_FALSE(m_doc.GetFoldersBelow("BookMark\\aaa.url", folders));  // a file is no folder
  EXPECT_TRUE(folders.empty());
}

TEST_F(DocFoldersTest, SymbolicLinksNeverMakeTheWalkLoop) {
  m_home.MakeDir("Data/BookMark/A/B");
  m_home.MakeDir("outside/O");
  fs::create_directory_symlink("../..", BM("A/B/up"));  // back to the root
  fs::create_directory_symlink("..", BM("A/self"));     // back to A
  fs::create_directory_symlink(BM("A"), BM("dup"));     // A a second time
  fs::create_directory_symlink(m_home.Dir() + "/outside", BM("link-out"));
  Strings folders;
  ASSERT_TRUE(m_doc.GetAllFolders(folders));
  // A real folder is listed once. A comes before dup in the order of names, so A appears under its
  // own name and dup is dropped; up and self lead to folders already listed. link-out leads to a
  // new place and is followed.
  EXPECT_EQ(folders, (Strings{"BookMark", "BookMark\\A", "BookMark\\A\\B", "BookMark\\link-out",
                              "BookMark\\link-out\\O"}));
  BKFolderInfo info;
  ASSERT_TRUE(m_doc.GetFolderInfo("BookMark", info));
  // A, A\B, link-out and link-out\O; the root itself is not counted.
  EXPECT_EQ(info.m_nFolders, 4);
}

TEST_F(DocFoldersTest, FolderSummaryCountsItemFilesAtAllLevels) {
  m_home.WriteFile("Data/BookMark/r.url", "12345");
  m_home.WriteFile("Data/BookMark/A/a1.URL", "123");
  m_home.WriteFile("Data/BookMark/A/X/x.url", "1234567");
  m_home.WriteFile("Data/BookMark/B/Foo.url.txt", "not an item");
  m_home.MakeDir("Data/BookMark/B/D.url");            // named like an item, but no file
  // Opening a FIFO for reading waits for a writer, so a walk that opened it would hang here.
  ASSERT_EQ(mkfifo(BM("B/p.url").c_str(), 0600), 0);  // never opened, never counted
  time_t before = time(nullptr);
  BKFolderInfo info;
  ASSERT_TRUE(m_doc.GetFolderInfo("BookMark", info));
  EXPECT_EQ(info.m_strName, "BookMark");
  EXPECT_EQ(info.m_strPath, m_home.BookMark());
  EXPECT_EQ(info.m_nFolders, 4);  // A, A\X, B, B\D.url
  // r.url, a1.URL and x.url: the case of the extension does not matter, and Foo.url.txt does not
  // end in it. Their sizes are 5 + 3 + 7 = 15 bytes.
  EXPECT_EQ(info.m_nFiles, 3);
  EXPECT_EQ(info.m_dwBytes, 15u);
  // The bounds are loose because the time comes from the file system and need not match time() to
  // the second.
  EXPECT_GT(info.m_timeCreated, before - 3600);
  EXPECT_LE(info.m_timeCreated, before + 5);

  // The same info record is used again, so the counts must start afresh: one folder, X, and 3 + 7
  // = 10 bytes, not sums on top of the root's.
  ASSERT_TRUE(m_doc.GetFolderInfo("BookMark\\A", info));
  EXPECT_EQ(info.m_strName, "A");
  EXPECT_EQ(info.m_nFolders, 1);
  EXPECT_EQ(info.m_nFiles, 2);
  EXPECT_EQ(info.m_dwBytes, 10u);
  EXPECT_FALSE(m_doc.GetFolderInfo("BookMark\\none", info));
}

TEST_F(DocFoldersTest, MoveNeverReplacesAndReportsByCause) {
  m_home.WriteFile("Data/BookMark/A/a.url", "a");
  m_home.MakeDir("Data/BookMark/B");  // empty: a plain rename would replace it
  struct Case {
    const char* src;
    const char* dst;
    const char* message;
  } cases[] = {
      {"BookMark\\A", "BookMark\\B", "名前に無効な文字が使われている。"},
      {"BookMark\\gone", "BookMark\\C", "移動元ﾌｫﾙﾀﾞが見つかりません"},
      {"BookMark\\A", "BookMark\\A\\inside", "名前に無効な文字が使われている。"},
  };
  // The cases share one tree, so a refused move must change nothing. A taken target and a target
  // inside the source give the same message; a missing source has its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dst);
    BKMessageRecorder recorder;
    EXPECT_FALSE(m_doc.MoveFolder(c.src, c.dst));
    EXPECT_EQ(recorder.Texts(), Strings{c.message});
    EXPECT_TRUE(fs::exists(BM("A/a.url")));
    EXPECT_TRUE(fs::is_empty(BM("B")));
  }
  // The target's parent exists and the name A2 is free, so the whole folder moves with its content
  // and no message appears.
  BKMessageRecorder recorder;
  EXPECT_TRUE(m_doc.MoveFolder("BookMark\\A", "BookMark\\B\\A2"));
  EXPECT_TRUE(fs::exists(BM("B/A2/a.url")));
  EXPECT_FALSE(fs::exists(BM("A")));
  EXPECT_TRUE(recorder.Texts().empty());
}

TEST_F(DocFoldersTest, PathCheckAndCreationKeepTheLengthLimit) {
  // Length of the disk path before the name: the data folder, one slash, and the nine characters
  // of the BookMark part, whose backslash takes as much room as a slash.
  const size_t prefix = m_home.DataDir().size() + 1 + std::string("BookMark\\").size();
  // Must hold before the subtraction below: these are unsigned sizes, and a very long temporary
  // folder would wrap the count round to a huge number.
  ASSERT_LT(prefix + 10, BK_MAX_PATH);
  const std::string exact = "BookMark\\" + std::string(BK_MAX_PATH - prefix, 'n');
  const std::string over = exact + "n";
  std::string full;
  // The limit itself is still allowed; one character more is refused.
  EXPECT_TRUE(m_doc.FullPath(exact, full));
  EXPECT_EQ(full.size(), BK_MAX_PATH);
  EXPECT_FALSE(m_doc.FullPath(over, full));
  // The path is filled in even when the result is false. The test of folders beyond the limit
  // relies on this.
  EXPECT_EQ(full.size(), BK_MAX_PATH + 1);

  BKMessageRecorder recorder;
  EXPECT_TRUE(m_doc.CheckFolderPath(exact));
  EXPECT_FALSE(m_doc.CheckFolderPath(over));
  EXPECT_FALSE(m_doc.CreateFolder(over, true));
  // One message from the check and one from the creation; the name of exact length caused none.
  EXPECT_EQ(recorder.Texts(), (Strings{"ﾌｫﾙﾀﾞ名が長すぎます", "ﾌｫﾙﾀﾞ名が長すぎます"}));
  // Nine is the length of the BookMark part with its backslash, which BM puts in front itself.
  EXPECT_FALSE(fs::exists(BM(over.substr(9))));

  recorder.Clear();
  EXPECT_TRUE(m_doc.CreateFolder("BookMark\\New", false));
  EXPECT_TRUE(fs::is_directory(BM("New")));
  // With true an existing folder is accepted silently; with false the same call fails and reports
  // the full disk path.
  EXPECT_TRUE(m_doc.CreateFolder("BookMark\\New", true));
  EXPECT_FALSE(m_doc.CreateFolder("BookMark\\New", false));
  m_home.WriteFile("Data/BookMark/file", "");
  EXPECT_FALSE(m_doc.CheckFolderPath("BookMark\\New"));
  EXPECT_FALSE(m_doc.CheckFolderPath("BookMark\\file"));  // a file takes the name as well
  EXPECT_EQ(recorder.Texts(),
            (Strings{BM("New") + "\nは既に存在します", "同じ名前のﾌｫﾙﾀﾞが既に存在します",
                     "同じ名前のﾌｫﾙﾀﾞが既に存在します"}));
}

TEST_F(DocFoldersTest, AnExistingFolderBeyondTheLengthLimitIsStillRead) {
  // Made by another tool, or moved in: reading must not depend on the limit
  // that guards creating folders.
  const std::string name(120, 'n');
  // Two names of 120 characters push the path over the limit while each stays within the 255 bytes
  // Linux file systems commonly allow for one name.
  const std::string rel = "BookMark\\" + name + "\\" + name + "\\deep";
  m_home.WriteFile("Data/BookMark/" + name + "/" + name + "/deep/x.url", "[InternetShortcut]\r\n");
  m_home.MakeDir("Data/BookMark/" + name + "/" + name + "/deep/below");
  std::string full;
  // Makes sure the path really is too long, as otherwise the test would show nothing; full is
  // compared again further down.
  ASSERT_FALSE(m_doc.FullPath(rel, full));

  Strings folders;
  ASSERT_TRUE(m_doc.GetAllFolders(folders));
  // The root, the two long names, deep and below; deep is the fourth and so has index 3.
  EXPECT_EQ(folders.size(), 5u);
  EXPECT_EQ(folders[3], rel);
  folders.clear();
  ASSERT_TRUE(m_doc.GetFoldersBelow(rel, folders));
  EXPECT_EQ(folders, (Strings{rel, rel + "\\below"}));
  BKFolderInfo info;
  ASSERT_TRUE(m_doc.GetFolderInfo(rel, info));
  EXPECT_EQ(info.m_strPath, full);
  EXPECT_EQ(info.m_nFolders, 1);
  EXPECT_EQ(info.m_nFiles, 1);
  // The section line has 18 characters plus CR and LF.
  EXPECT_EQ(info.m_dwBytes, 20u);
  BKItemList items;
  ASSERT_TRUE(m_doc.ReadFolderItems(rel, items));
  ASSERT_EQ(items.size(), 1u);
  // The file holds no title, so the title is the file name without its extension.
  EXPECT_EQ(items.front().m_strTitle, "x");

  BKMessageRecorder recorder;
  EXPECT_FALSE(m_doc.CheckFolderPath(rel + "\\new"));  // but nothing new is made there
  EXPECT_EQ(recorder.Texts(), Strings{"ﾌｫﾙﾀﾞ名が長すぎます"});
}

TEST(DocNameRule, ForbiddenCharactersOnlyAsWholeCharacters) {
  // "表" and "ソ" end in 0x5C in CP932; in UTF-8 they hold no ASCII byte at all.
  for (const char* ok : {"表", "ソフト", "表示ソ", "News 2000", "a.b", ""}) {
    // An empty name passes too, so this check alone does not tell that a name was given.
    EXPECT_TRUE(BKIsValidName(ok)) << ok;
  }
  for (const char* bad :
       {"a,b", "a;b", "a:b", "a/b", "a*", "?", "\"q\"", "<", ">", "a|b", "表\\ソ"}) {
    // The last name is refused for the real backslash between its two characters, not for a byte
    // inside them.
    EXPECT_FALSE(BKIsValidName(bad)) << bad;
  }
}

TEST_F(DocFoldersTest, DeletionGoesToTheTrashWithoutAQuestion) {
  // GLib keeps the home and data directories of its first call for the whole
  // process, so the deletion runs in a fresh process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the test program anew for this test, so m_home here is a home of
  // the child's own. The block ends in _exit, which skips destructors; that is why it removes the
  // home by hand. The exit code is 0 if the folder was deleted, arrived in the trash with its
  // content and caused no message.
  EXPECT_EXIT(
      {
        setenv("HOME", m_home.Dir().c_str(), 1);  // the trash must be on the folder's device
        m_home.WriteFile("Data/BookMark/Old/Sub/s.url", "[InternetShortcut]\r\n");
        BKMessageRecorder recorder;
        bool deleted = m_doc.DeleteFolder("BookMark\\Old");
        std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash/files/Old";
        bool landed = fs::exists(trash + "/Sub/s.url") && !fs::exists(BM("Old"));
        bool quiet = recorder.Texts().empty();
        std::error_code ec;
        fs::remove_all(m_home.Dir(), ec);  // the destructor does not run after _exit
        _exit(deleted && landed && quiet ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Runs body in a child process with a tmpfs mounted on mountPoint, which
// only the child sees. The child's exit code, or -1 when no tmpfs could be
// mounted here (no permission to make a mount namespace).
int RunOnTmpfs(const std::string& mountPoint, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    // A mount namespace starts as a copy that may still share mount events with its parent. Making
    // the whole tree private first keeps the tmpfs from showing up outside the child.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
      // 99 is kept for a failed mount and 98 for a failed fork, wait or child, so body must return
      // neither. _exit also keeps the child from running the parent's remaining tests and
      // destructors.
      _exit(99);
    }
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 98;
  return WEXITSTATUS(status) == 99 ? -1 : WEXITSTATUS(status);
}

TEST_F(DocFoldersTest, WithoutATrashDeletionAsksAndThenDeletesForGood) {
  m_home.MakeDir("Data/BookMark/T");
  m_home.WriteFile("outside/kept.url", "k");
  // The folder T must exist before it can be mounted on. What body writes below T lies in the
  // child's tmpfs and is gone afterwards, while the outside folder is on the shared disk, where
  // the parent can look at it.
  int result = RunOnTmpfs(BM("T"), [&] {
    m_home.WriteFile("Data/BookMark/T/Old/Sub/s.url", "[InternetShortcut]\r\n");
    fs::create_directory_symlink(m_home.Dir() + "/outside", BM("T/Old/Sub/out"));
    BKMessageRecorder recorder;
    // The answer must be queued before the call that asks. After no, the call fails and the file
    // stays; after yes, the folder goes. The numbers returned tell which stage failed.
    recorder.QueueAnswer(BKAnswer::no);
    if (m_doc.DeleteFolder("BookMark\\T\\Old") || !fs::exists(BM("T/Old/Sub/s.url"))) return 1;
    recorder.QueueAnswer(BKAnswer::yes);
    if (!m_doc.DeleteFolder("BookMark\\T\\Old") || fs::exists(BM("T/Old"))) return 2;
    const std::string question =
        "この場所ではごみ箱を使えません。\nBookMark\\T\\Oldを完全に削除しますか？";
    for (const BKMessageRecorder::Entry& e : recorder.Entries()) {
      if (e.text != question || e.icon != BKIcon::question || e.buttons != BKButtons::yesNo) {
        std::fprintf(stderr, "unexpected message: %s\n", e.text.c_str());
        return 3;
      }
    }
    // One question for each of the two calls and nothing else.
    return recorder.Entries().size() == 2 ? 0 : 4;
  });
  if (result == -1) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::exists(m_home.Dir() + "/outside/kept.url"));  // the link was not followed
}

TEST_F(DocFoldersTest, DeletingAMissingFolderFailsWithAStopMessage) {
  BKMessageRecorder recorder;
  EXPECT_FALSE(m_doc.DeleteFolder("BookMark\\none"));
  ASSERT_EQ(recorder.Entries().size(), 1u);
  // rfind from position 0 tests for a prefix; the text after the line break is left open.
  EXPECT_EQ(recorder.Entries()[0].text.rfind("ﾌｫﾙﾀﾞを削除できませんでした\n", 0), 0u);
  EXPECT_EQ(recorder.Entries()[0].icon, BKIcon::stop);
}

// Keeps a count of the calls and the arguments of the last one. The hint starts at -1 so that a
// received 0 can be told from no call at all.
class RecordingView : public BKDocObserver {
 public:
  void OnUpdate(BKDocObserver* sender, long hint, const Strings& strings) override {
    m_nCalls++;
    m_pSender = sender;
    m_nHint = hint;
    m_strings = strings;
  }
  int m_nCalls = 0;
  BKDocObserver* m_pSender = nullptr;
  long m_nHint = -1;
  Strings m_strings;
};

TEST(DocViews, UpdateReachesEveryViewButTheSender) {
  CBKDoc doc{"/nonexistent/Data"};  // no disk access here
  RecordingView tree, list, other;
  doc.AddView(&tree);
  doc.AddView(&list);
  doc.AddView(&list);  // once is enough
  doc.AddView(&other);
  // Adding list twice must still give it a single call, and tree gets none because it is the
  // sender.
  doc.UpdateAllViews(&tree, 0, {"BookMark\\A"});
  EXPECT_EQ(tree.m_nCalls, 0);
  EXPECT_EQ(list.m_nCalls, 1);
  EXPECT_EQ(list.m_pSender, &tree);
  EXPECT_EQ(list.m_nHint, 0);
  EXPECT_EQ(list.m_strings, Strings{"BookMark\\A"});
  doc.RemoveView(&other);
  // A null sender leaves nobody out: tree gets its first call and list its second, while other,
  // removed just before, stays at one.
  doc.UpdateAllViews(nullptr, 3, {});
  EXPECT_EQ(tree.m_nCalls, 1);
  EXPECT_EQ(list.m_nCalls, 2);
  EXPECT_EQ(other.m_nCalls, 1);
}

}  // namespace
