// The terminal's import-bookmarks: what it says and its exit status when
// some links cannot be written, --resume, comments, and long folder titles.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "store/item.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

namespace fs = std::filesystem;

const char* const kSuccess = "ﾌﾞｯｸﾏｰｸの移行に成功しました\n";
const char* const kFailed = "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました";

// True once the process pid catches signal (its handler is in place); false
// when it ends first.
bool WaitUntilCaught(pid_t pid, int signal) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return false;
      if (line.rfind("SigCgt:", 0) == 0 &&
          (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1)
        return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class ImportBookmarksCli : public ::testing::Test {
 protected:
  ImportBookmarksCli() {
    m_home.WriteFile("bookmarks.html",
                     "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<H1>Menu</H1>\n"
                     "<DL><p>\n"
                     "\t<DT><A HREF=\"http://u1/\">L1</A>\n"
                     "\t<DT><H3>F</H3>\n"
                     "\t<DL><p>\n"
                     "\t\t<DT><A HREF=\"http://u2/\">L2</A>\n"
                     "\t\t<DT><A HREF=\"http://u3/\">L2</A>\n"
                     "\t</DL><p>\n"
                     "</DL><p>\n");
  }
  BKRunResult Import(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", m_home.Dir(), "import-bookmarks",
                               m_home.Dir() + "/bookmarks.html", "--name", "B"});
    return BKVeldrinProcess(m_home, args).Wait();
  }
  std::string Url(const std::string& item) const {
    BKItem read;
    return read.Read(m_home.BookMark() + "/B/Menu/" + item) ? read.m_strURL : "";
  }
  BKTempHome m_home;
};

TEST_F(ImportBookmarksCli, ResumeFinishesAnInterruptedImport) {
  BKRunResult run = Import({});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSuccess);
  // Cut short: the folder and its links are missing.
  fs::remove_all(m_home.BookMark() + "/B/Menu/F");

  run = Import({});  // the destination exists: refused as before
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "同じ名前のﾌｫﾙﾀﾞが既に存在します\n");

  run = Import({"--resume"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSuccess);
  EXPECT_EQ(Url("L1.url"), "http://u1/");
  EXPECT_EQ(Url("F/L2.url"), "http://u2/");
  EXPECT_EQ(Url("F/L2 (2).url"), "http://u3/");
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(m_home.BookMark() + "/B")) {
    files += e.is_regular_file();
  }
  EXPECT_EQ(files, 3u);
}

TEST_F(ImportBookmarksCli, LinksThatCannotBeWrittenAreNoSuccess) {
  // A file where the folder F goes: its two links cannot be written.
  m_home.WriteFile("Data/BookMark/B/Menu/F", "in the way");
  BKRunResult run = Import({"--resume"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(kFailed), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("veldrin: 2 folders or links of the bookmark file could not be written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Url("L1.url"), "http://u1/");  // the rest is imported
}

// What is written must read back: an oversized link is refused with its
// reason; a file with no link, or with all its links on one line, is read
// as one written with line breaks, and finding no link is no success.
TEST_F(ImportBookmarksCli, SummaryTellsOfOversizedLinksOneLineFilesAndNoLinks) {
  const std::string oneLine =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1><H1>Menu</H1><DL><p><DT><A HREF=\"http://u1/\">L1</A>"
      "<DT><H3>F</H3><DL><p><DT><A HREF=\"http://u2/\">L2</A><DD>note<DT><A "
      "HREF=\"http://u3/\">L2</A></DL><p></DL><p>";
  m_home.WriteFile("bookmarks.html", oneLine);
  BKRunResult run = Import({});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Url("L1.url"), "http://u1/");
  EXPECT_EQ(Url("F/L2.url"), "http://u2/");
  EXPECT_EQ(Url("F/L2 (2).url"), "http://u3/");

  const struct {
    const char* name;
    std::string file;
    std::string said;
  } rows[] = {
      {"oversized", "<DL><DT><A HREF=\"http://" + std::string(1 << 20, 'x') + "\">Big</A>\n",
       "veldrin: 1 link was not imported: its URL, title or comment is larger than an item file "
       "may be (1024 KiB)\n"},
      {"no link", "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<H1>Empty</H1>\n<DL><p>\n</DL>\n", ""},
      {"not a bookmark file", "just some text", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(m_home.BookMark() + "/B");
    m_home.WriteFile("bookmarks.html", row.file);
    run = Import({});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string said = row.said.empty() ? "veldrin: no link was found in " + m_home.Dir() +
                                                    "/bookmarks.html; nothing was imported\n"
                                              : std::string(kFailed) + "\n" + row.said;
    EXPECT_EQ(run.err, said);
    BKRunResult items = BKVeldrinProcess(m_home, {"--home", m_home.Dir(), "items", "B"}).Wait();
    EXPECT_EQ(items.out, "");
  }
}

// A stop signal ends the import with 130 after the block in hand; what was
// written stays and --resume finishes it.
TEST_F(ImportBookmarksCli, AStopSignalEndsItWith130AndResumeFinishesIt) {
  // The import waits for the file while the test holds its lock: its stop
  // handler is in place by then, and the signal is handled before it reads.
  const std::string path = m_home.Dir() + "/bookmarks.html";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  BKVeldrinProcess process(m_home,
                           {"--home", m_home.Dir(), "import-bookmarks", path, "--name", "B"});
  const bool caught = WaitUntilCaught(process.Pid(), SIGTERM);
  if (caught) kill(process.Pid(), SIGTERM);
  close(fd);
  BKRunResult run = process.Wait();
  ASSERT_TRUE(caught) << run.err;
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("import-bookmarks --resume"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(m_home.BookMark() + "/B"));

  run = Import({"--resume"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Url("F/L2 (2).url"), "http://u3/");
}

// Everything below dir: a folder's path → " // ", an item's → "URL // COMMENT".
std::map<std::string, std::string> Items(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    BKItem item;
    if (e.is_regular_file()) {
      EXPECT_TRUE(item.Read(e.path().string()));
    }
    out[fs::relative(e.path(), dir).string()] = item.m_strURL + " // " + item.m_strComment;
  }
  return out;
}

// An export with comments, as this program and other tools write it: each
// comes back as its item's comment, and again after an export and import.
TEST(ImportBookmarksFixtures, CommentsArrive) {
  BKTempHome home;
  const auto import = [&](const std::string& file, const std::string& name) {
    return BKVeldrinProcess(home, {"--home", home.Dir(), "import-bookmarks", file, "--name", name})
        .Wait();
  };
  BKRunResult run = import(VELDRIN_IMPORT_FIXTURES "/comments.html", "C");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::map<std::string, std::string> expected{
      {"Notes", " // "},
      {"Notes/Plain.url", "http://127.0.0.1:1/a // read later & share"},
      {"Notes/Markup.url", "http://127.0.0.1:1/b // <b>太字</b> \"quoted\" a=b  "},
      {"Notes/No comment.url", "http://127.0.0.1:1/c // "},
      {"Notes/Other tool.url",
       "http://127.0.0.1:1/d // A description another program wrote over two lines"}};
  EXPECT_EQ(Items(home.BookMark() + "/C"), expected);

  run = BKVeldrinProcess(home,
                         {"--home", home.Dir(), "export-bookmarks", home.Dir() + "/out.html", "C"})
            .Wait();
  ASSERT_EQ(run.status, 0) << run.err;
  run = import(home.Dir() + "/out.html", "Again");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Items(home.BookMark() + "/Again"), expected);
}

// Three long nested folder titles: every link is written, under the same
// names wherever the collection lives.
TEST(ImportBookmarksFixtures, LongNestedFolderTitlesLoseNoLink) {
  BKTempHome home;
  std::map<std::string, std::string> first;
  for (const std::string& where : {std::string("h"), std::string(60, 'l')}) {
    SCOPED_TRACE(where);
    const std::string dir = home.Dir() + "/" + where;
    fs::create_directories(dir);
    const BKRunResult run =
        BKVeldrinProcess(home, {"--home", dir, "import-bookmarks",
                                VELDRIN_IMPORT_FIXTURES "/long_nested_folders.html"})
            .Wait();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kSuccess);
    const std::map<std::string, std::string> items = Items(dir + "/Data/BookMark");
    size_t links = 0;
    for (const auto& [path, value] : items)
      links += path.size() > 4 && path.substr(path.size() - 4) == ".url";
    EXPECT_EQ(links, 30u);
    if (first.empty()) {
      first = items;
    } else {
      EXPECT_EQ(items, first);
    }
  }
}

}  // namespace
