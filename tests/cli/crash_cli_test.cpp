// The program itself, killed at each step of its writes: VELDRIN_WRITE_FAULT=N
// makes it end itself with SIGKILL at its Nth write step. A killed survey
// leaves every item with its whole old or its whole new content, a killed
// import leaves only whole items, and the next run without a fault finishes
// the job and leaves no temporary file behind.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/file_update.h"
#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/scratch_dir.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

namespace fs = std::filesystem;
using Server = BKTestHttpServer;

// Every file and folder below a folder, by relative path: a file's bytes, or
// kFolder for a folder.
using Tree = std::map<std::string, std::string>;
const char* const kFolder = "<folder>";

// Far more steps than either run takes; only a seam that never fires gets here.
constexpr int kStepLimit = 1000;

Tree Snapshot(const std::string& root) {
  Tree tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string rel = it->path().string().substr(root.size() + 1);
    tree[rel] = it->is_directory() ? std::string(kFolder) : BKReadTestFile(it->path().string());
  }
  return tree;
}

// The tree without the write path's temporaries, and how many there were.
Tree WithoutTemps(const Tree& tree, int& temps) {
  Tree rest;
  temps = 0;
  for (const auto& [rel, bytes] : tree) {
    if (BKIsTempFileName(fs::path(rel).filename().string()))
      ++temps;
    else
      rest.emplace(rel, bytes);
  }
  return rest;
}

// What differs between two trees, one line per path; empty when they are equal.
std::string Differences(const Tree& got, const Tree& want) {
  std::string text;
  for (const auto& [rel, bytes] : got) {
    const auto found = want.find(rel);
    if (found == want.end())
      text += "extra " + rel + "\n";
    else if (found->second != bytes)
      text += "changed " + rel + ": " + bytes + "\n";
  }
  for (const auto& entry : want) {
    if (!got.count(entry.first)) text += "missing " + entry.first + "\n";
  }
  return text;
}

int Files(const Tree& tree) {
  int files = 0;
  for (const auto& entry : tree) files += entry.second != kFolder;
  return files;
}

class CrashCliTest : public ::testing::Test {
 protected:
  // Runs the program in the home; killed at its faultStep-th write step unless 0.
  BKRunResult Run(const std::vector<std::string>& args, int faultStep = 0) {
    std::vector<std::string> all{"--home", m_home.Dir()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> prefix;
    // Set for the child only: the test's own writes must not count steps.
    if (faultStep > 0) prefix = {"env", "VELDRIN_WRITE_FAULT=" + std::to_string(faultStep)};
    return BKVeldrinProcess(m_home, all, prefix).Wait();
  }

  BKTempHome m_home;
};

// The Last-Modified of /i/N: a day of its own for each item.
std::string ServerDate(int item) {
  const time_t when = 1700000000 + item * 86400;
  struct tm tm = {};
  gmtime_r(&when, &tm);
  char text[64];
  strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

// Item i in one of the forms found in real collections: as this program
// writes it, with another program's lines and sections, with an earlier date
// and a comment, and bare.
std::string ItemBytes(int i, const std::string& url) {
  switch (i % 4) {
    case 0:
      return "[InternetShortcut]\r\nURL=" + url +
             "\r\nLAST_UPDATE=\r\nCOMMENT=\r\nSEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\n";
    case 1:
      return "[DEFAULT]\r\nBASEURL=" + url + "\r\n[InternetShortcut]\r\nURL=" + url +
             "\r\nIconFile=C:\\icons\\site.ico\r\nIconIndex=1\r\n"
             "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n";
    case 2:
      return "[InternetShortcut]\r\nURL=" + url +
             "\r\nLAST_UPDATE=2001/02/03 04:05:06\r\nCOMMENT=read weekly\r\n"
             "SEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\n";
    default: return "[InternetShortcut]\r\nURL=" + url + "\r\n";
  }
}

// A survey of 12 items (each form in each of three folders), killed at each of
// its write steps in turn, from the same old collection each time, until a run
// gets through all its writes.
TEST_F(CrashCliTest, KilledSurveyLeavesEveryItemOldOrNew) {
  BKClearProxyEnv();
  Server server;
  server.SetHandler([](const Server::Request& request) {
    const std::string line = request.Line();
    const size_t at = line.find(" /i/");
    if (at == std::string::npos) return Server::Reply{Server::Response("404 Not Found")};
    const int item = std::stoi(line.substr(at + 4));
    return Server::Reply{Server::Response("200 OK", {"Last-Modified: " + ServerDate(item)})};
  });
  const char* const folders[] = {"", "News/", "News/日本語/"};
  const int kItems = 12;
  for (int i = 0; i < kItems; ++i) {
    m_home.WriteFile(
        "Data/BookMark/" + std::string(folders[i / 4]) + "item" + std::to_string(i) + ".url",
        ItemBytes(i, server.Url("/i/" + std::to_string(i))));
  }
  const std::string root = m_home.BookMark();
  const Tree old = Snapshot(root);

  // The new content of every item, from a run that nothing stops.
  BKRunResult run = Run({"survey"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Tree updated = Snapshot(root);
  ASSERT_EQ(Files(updated), kItems);
  for (const auto& [rel, bytes] : old) {
    if (bytes != kFolder) {
      ASSERT_NE(updated.at(rel), bytes) << rel << " is no survey target";
    }
  }

  int kills = 0, mixed = 0, leftTemps = 0;
  for (int step = 1;; ++step) {
    ASSERT_LT(step, kStepLimit) << "the fault step never ends the survey";
    SCOPED_TRACE("killed at write step " + std::to_string(step));
    for (const auto& [rel, bytes] : old) {
      if (bytes != kFolder) BKWriteTestFile(root + "/" + rel, bytes);
    }
    run = Run({"survey"}, step);
    if (run.signal == 0) {  // got through all its writes
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(Differences(Snapshot(root), updated), "");
      break;
    }
    ASSERT_EQ(run.signal, SIGKILL) << run.err;
    ++kills;

    int temps = 0;
    const Tree after = WithoutTemps(Snapshot(root), temps);
    leftTemps += temps > 0;
    int renewed = 0;
    for (const auto& [rel, bytes] : after) {
      if (!old.count(rel)) {
        ADD_FAILURE() << rel << " appeared";
      } else if (bytes == updated.at(rel) && bytes != kFolder) {
        ++renewed;
      } else {
        EXPECT_EQ(bytes, old.at(rel)) << rel << " holds neither its old nor its new content";
      }
    }
    for (const auto& entry : old)
      EXPECT_TRUE(after.count(entry.first)) << entry.first << " is gone";
    mixed += renewed > 0 && renewed < kItems;

    // The next run finishes the job and removes what the killed one left.
    run = Run({"survey"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Differences(Snapshot(root), updated), "");
    if (HasFailure()) return;
  }
  // The kills fell before, between and within the renames of the batch.
  EXPECT_GT(kills, 2 * kItems);
  EXPECT_GT(mixed, 0);
  EXPECT_GT(leftTemps, 0);
}

// 24 links in three folders, as a browser exports them: references in URLs,
// "/" in a title, two links of one title.
std::string BookmarkFile() {
  std::string file =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n"
      "<DL><p>\n";
  const char* const folders[] = {"News", "日本語", "Tools"};
  for (int f = 0; f < 3; ++f) {
    file +=
        "    <DT><H3 ADD_DATE=\"1700000000\">" + std::string(folders[f]) + "</H3>\n    <DL><p>\n";
    for (int i = 0; i < 8; ++i) {
      std::string title = std::string(folders[f]) + " " + std::to_string(i);
      if (f == 0 && i == 3) title = "Same";
      if (f == 0 && i == 7) title = "Same";
      if (f == 0 && i == 5) title = "In/Out";
      file += "        <DT><A HREF=\"http://www.example.com/" + std::to_string(f) + "/" +
              std::to_string(i) + "?a=1&amp;b=2\" ADD_DATE=\"1700000000\">" + title + "</A>\n";
    }
    file += "    </DL><p>\n";
  }
  return file + "</DL><p>\n";
}

// An import killed at each of its write steps in turn, each time into an empty
// destination; --resume then finishes it.
TEST_F(CrashCliTest, KilledImportLeavesWholeItemsAndResumeFinishesIt) {
  m_home.WriteFile("bookmarks.html", BookmarkFile());
  const std::string dest = m_home.BookMark() + "/Imported";
  auto import = [&](bool resume, int step) {
    std::vector<std::string> args{"import-bookmarks", m_home.Dir() + "/bookmarks.html", "--name",
                                  "Imported"};
    if (resume) args.push_back("--resume");
    return Run(args, step);
  };

  BKRunResult run = import(false, 0);
  ASSERT_EQ(run.status, 0) << run.err;
  const Tree whole = Snapshot(dest);
  ASSERT_EQ(Files(whole), 24);
  ASSERT_TRUE(whole.count("News/Same (2).url"));
  ASSERT_TRUE(whole.count("News/In／Out.url"));

  int kills = 0, partial = 0;
  for (int step = 1;; ++step) {
    ASSERT_LT(step, kStepLimit) << "the fault step never ends the import";
    SCOPED_TRACE("killed at write step " + std::to_string(step));
    fs::remove_all(dest);
    run = import(false, step);
    if (run.signal == 0) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(Differences(Snapshot(dest), whole), "");
      break;
    }
    ASSERT_EQ(run.signal, SIGKILL) << run.err;
    ++kills;

    // Whatever is there is whole: each item as the finished import has it.
    int temps = 0;
    const Tree after = WithoutTemps(Snapshot(dest), temps);
    for (const auto& [rel, bytes] : after) {
      const auto found = whole.find(rel);
      if (found == whole.end())
        ADD_FAILURE() << rel << " is no part of the import";
      else
        EXPECT_EQ(bytes, found->second) << rel << " is not whole";
    }
    partial += Files(after) > 0 && Files(after) < 24;

    // Every link once, none numbered twice, nothing temporary left.
    run = import(true, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Differences(Snapshot(dest), whole), "");
    if (HasFailure()) return;
  }
  EXPECT_GT(kills, 2 * 24);
  EXPECT_GT(partial, 0);
}

// The record an import keeps of its progress: the file whose name starts so
// in the home, empty while there is none.
std::string ImportRecord(const std::string& home) {
  for (const auto& e : fs::directory_iterator(home)) {
    if (e.path().filename().string().rfind("Import-", 0) == 0)
      return BKReadTestFile(e.path().string());
  }
  return "";
}

// An import of 2,000 links killed by SIGKILL once its record vouches for
// some of them (and most likely with more named since): --resume makes exactly the
// links of the file, whole, none twice. Few descriptors make the killed run
// name its items 64 at a time, so that its record moves on early.
TEST_F(CrashCliTest, ImportKilledMidWayIsResumedFromItsRecord) {
  std::string file = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
  for (int f = 0; f < 20; ++f) {
    file += "<DT><H3>Folder " + std::to_string(f) + "</H3>\n<DL><p>\n";
    for (int i = 0; i < 100; ++i) {
      const std::string title = i % 10 == 0 ? "Same" : "Link " + std::to_string(i);
      file += "<DT><A HREF=\"http://www.example.com/" + std::to_string(f) + "/" +
              std::to_string(i) + "\">" + title + "</A>\n";
    }
    file += "</DL><p>\n";
  }
  m_home.WriteFile("bookmarks.html", file + "</DL><p>\n");
  const std::string path = m_home.Dir() + "/bookmarks.html";
  auto import = [&](const std::string& name, bool resume) {
    std::vector<std::string> args{"import-bookmarks", path, "--name", name};
    if (resume) args.push_back("--resume");
    return Run(args);
  };
  BKRunResult run = import("Whole", false);
  ASSERT_EQ(run.status, 0) << run.err;
  const Tree whole = Snapshot(m_home.BookMark() + "/Whole");
  ASSERT_EQ(Files(whole), 2000);
  EXPECT_EQ(ImportRecord(m_home.Dir()), "");  // complete: no record left

  BKVeldrinProcess process(m_home,
                           {"--home", m_home.Dir(), "import-bookmarks", path, "--name", "Imported"},
                           {"sh", "-c", "ulimit -n 256 && exec \"$0\" \"$@\""});
  // Woken by each write beside the settings (the record grows there) or by
  // the import's end, whichever comes first.
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  inotify_add_watch(watch, m_home.Dir().c_str(), IN_MODIFY | IN_CREATE);
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, process.Pid(), 0));
  ASSERT_GE(exited, 0);
  bool recorded = false, ended = false;
  for (;;) {
    recorded = ImportRecord(m_home.Dir()).find("\"links\":") != std::string::npos;
    if (recorded || ended) break;
    pollfd fds[] = {{watch, POLLIN, 0}, {exited, POLLIN, 0}};
    ASSERT_GT(poll(fds, 2, 60000), 0) << "neither a record nor an end within a minute";
    ended = fds[1].revents != 0;
    char events[4096];
    if (fds[0].revents) (void)!read(watch, events, sizeof events);
  }
  close(watch);
  close(exited);
  kill(process.Pid(), SIGKILL);
  run = process.Wait();
  ASSERT_TRUE(recorded) << "ended before its record said anything: " << run.err;
  ASSERT_EQ(run.signal, SIGKILL);
  const std::string dest = m_home.BookMark() + "/Imported";
  int temps = 0;
  const Tree killed = WithoutTemps(Snapshot(dest), temps);
  EXPECT_GT(Files(killed), 0);
  EXPECT_LT(Files(killed), 2000);
  EXPECT_EQ(Differences(killed, whole).find("changed"), std::string::npos);

  run = import("Imported", true);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Differences(Snapshot(dest), whole), "");
  EXPECT_EQ(ImportRecord(m_home.Dir()), "");
}

}  // namespace
