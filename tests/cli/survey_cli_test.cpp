#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <iterator>
#include <algorithm>
#include <string>
#include <vector>

#include "app/settings.h"
#include "store/doc.h"
#include "store/text_file.h"
#include "support/http_server.h"
#include "support/last_search.h"
#include "support/no_proxy.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

namespace fs = std::filesystem;
using Server = BKTestHttpServer;

Server::Reply Answer(const Server::Request& request) {
  const std::string line = request.Line();
  if (line.find(" /ok") != std::string::npos) {
    return {Server::Response("200 OK", {"Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT"})};
  }
  if (line.find(" /private") != std::string::npos) {
    return {Server::Response("401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""})};
  }
  return {Server::Response("404 Not Found")};
}

class SurveyCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BKClearProxyEnv();
    m_server.SetHandler(Answer);
  }
  void AddItem(const std::string& folder, const std::string& title, const std::string& path,
               const std::string& userInfo = "") {
    m_home.MakeFolder(folder);
    BKItem item;
    item.m_strURL = m_server.Url(path).insert(std::string("http://").size(), userInfo);
    ASSERT_TRUE(m_doc.WriteItem(folder + "\\" + title, item));
  }
  std::vector<std::string> InHome(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"--home", m_home.Dir()};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  BKRunResult Run(const std::vector<std::string>& args) {
    return BKVeldrinProcess(m_home, InHome(args)).Wait();
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& r : m_server.Requests()) paths.push_back(r.Line());
    return paths;
  }
  BKTempHome m_home;
  Server m_server;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(SurveyCliTest, SurveyStoresTimesAndErrorsThatItemsThenShows) {
  AddItem("BookMark", "fine", "/ok");
  AddItem("BookMark\\Sub", "gone", "/gone");
  AddItem("BookMark\\Sub", "private", "/private", "user:secret@");

  BKRunResult run = Run({"survey"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Surveyed 3 bookmarks: 1 updated since the last survey, 2 errors.\n"
            "BookMark\tfine\t1995/11/15 15:25:24\n");
  // Not a terminal: plain lines, the first surveyed item's and the last's
  // (none before the first, at most one a second between), URLs without
  // their passwords.
  EXPECT_EQ(run.err.find(" 0/"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" 3/3 http://"), std::string::npos) << run.err;
  EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
  EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos);
  // The settings of a given home are its own, not the user's.
  EXPECT_FALSE(LastSearch(m_home.SettingsFile()).empty());
  EXPECT_TRUE(fs::exists(m_home.Dir() + "/Veldrin.conf"));
  EXPECT_FALSE(fs::exists(m_home.Dir() + "/config/Veldrin/Veldrin.conf"));
  EXPECT_NE(m_home.ReadFile("Data/Log.txt").find("調査の終了"), std::string::npos);

  BKRunResult items = Run({"items", "BookMark"});
  EXPECT_NE(items.out.find("fine\t1\t1995/11/15 15:25:24\t"), std::string::npos) << items.out;
  items = Run({"items", "BookMark/Sub"});
  EXPECT_NE(items.out.find("要求された URL が見つかりません。"), std::string::npos) << items.out;
  // No terminal to ask on: a 401 counts as refused.
  EXPECT_NE(items.out.find("アクセスが拒否されました。パスワードが違います"), std::string::npos);
}

// What a survey reports is what `changed` lists afterwards, and a later survey
// that finds nothing new replaces it: nothing is listed, although the items'
// times fall in the second that survey started.
TEST_F(SurveyCliTest, ChangedListsWhatTheLastSurveyReported) {
  AddItem("BookMark", "fine", "/ok", "user:secret@");
  AddItem("BookMark\\Sub", "gone", "/gone");

  // The JSON summary shows the URL as the text does: without its password.
  BKRunResult run = Run({"survey", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto summary = nlohmann::json::parse(run.out);
  EXPECT_EQ(summary["updated"], 1);
  EXPECT_EQ(summary["items"][0]["url"], m_server.Url("/ok"));
  EXPECT_EQ(run.out.find("secret"), std::string::npos) << run.out;
  BKRunResult changed = Run({"changed"});
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(changed.out, "BookMark\tfine\t1995/11/15 15:25:24\t" + m_server.Url("/ok") + "\n");
  const std::string record = m_home.ReadFile("LastSurvey.json");
  EXPECT_NE(record.find("\"updated\": 1"), std::string::npos) << record;
  EXPECT_EQ(record.find("secret"), std::string::npos) << record;

  run = Run({"survey"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("0 updated since the last survey"), std::string::npos) << run.out;
  EXPECT_EQ(Run({"changed"}).out, "");
  EXPECT_NE(Run({"changed", "--since", "1995-11-15"}).out.find("fine"), std::string::npos);
}

TEST_F(SurveyCliTest, BranchOnlyAndMissingFolder) {
  AddItem("BookMark", "top", "/ok");
  AddItem("BookMark\\Sub", "below", "/ok");

  BKRunResult run = Run({"survey", "BookMark\\Sub"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Paths(), std::vector<std::string>{"HEAD /ok HTTP/1.1"});
  EXPECT_EQ(run.out,
            "Surveyed 1 bookmark: 1 updated since the last survey, 0 errors.\n"
            "BookMark\\Sub\tbelow\t1995/11/15 15:25:24\n");
  // Surveyed again: the time is from before the last survey, so nothing is listed.
  run = Run({"survey", "BookMark\\Sub"});
  EXPECT_EQ(run.out, "Surveyed 1 bookmark: 0 updated since the last survey, 0 errors.\n");

  run = Run({"survey", "BookMark/Nowhere"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ﾃﾞｨｽｸｱｸｾｽ中に内部ｴﾗｰが発生しました"), std::string::npos) << run.err;
  EXPECT_EQ(Paths().size(), 2u);
}

// Waits for the process to end, at most `limit`; a process still running then
// is killed (and the wait fails), so that a failing test does not hang.
bool EndsWithin(BKVeldrinProcess& process, std::chrono::seconds limit, BKRunResult& run) {
  std::future<BKRunResult> waited =
      std::async(std::launch::async, [&process] { return process.Wait(); });
  const bool ended = waited.wait_for(limit) == std::future_status::ready;
  if (!ended) kill(process.Pid(), SIGKILL);
  run = waited.get();
  return ended;
}

// Ctrl+C, a stop (SIGTERM) and a closed terminal (SIGHUP) all end the run at
// once, while a server (a slow one, or one that asks for a pause of 100 s)
// keeps the item in hand waiting: the items that ended are written, the one
// in hand stays as it was, nothing half-written stays behind. The bound only
// tells a stop that waits for the server from one that does not.
TEST_F(SurveyCliTest, StopSignalsEndTheRunAtOnceWhateverItWaitsFor) {
  struct Row {
    int signal;
    bool modern;  // the server asks for a pause rather than answering late
  };
  for (const Row& row :
       {Row{SIGINT, false}, Row{SIGTERM, false}, Row{SIGHUP, false}, Row{SIGTERM, true}}) {
    SCOPED_TRACE(std::string(strsignal(row.signal)) + (row.modern ? ", Retry-After" : ""));
    AddItem("BookMark", "1", "/ok");
    AddItem("BookMark", "2", "/slow");
    std::promise<void> arrived, release;
    std::shared_future<void> go = release.get_future().share();
    // The future by value: the server's thread may still be leaving the wait
    // when the next round begins.
    m_server.SetHandler([&arrived, go, modern = row.modern](const Server::Request& request) {
      if (request.Line().find(" /slow") == std::string::npos) return Answer(request);
      arrived.set_value();
      if (modern) {
        return Server::Reply{Server::Response("429 Too Many Requests", {"Retry-After: 100"})};
      }
      go.wait();
      return Answer(request);
    });
    const size_t before = Paths().size();
    std::vector<std::string> args{"survey", "--jobs", "1"};
    if (row.modern) args.push_back("--modern");

    // One probe at a time, so that item 2 is the only one in hand.
    BKVeldrinProcess process(m_home, InHome(args));
    ASSERT_EQ(arrived.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    kill(process.Pid(), row.signal);
    BKRunResult run;
    const bool ended = EndsWithin(process, std::chrono::seconds(5), run);
    release.set_value();
    ASSERT_TRUE(ended) << "the stop waited for the server";

    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.out,
              "Survey cancelled.\nSurveyed 1 bookmark: 1 updated since the last survey, 0 errors.\n"
              "BookMark\t1\t1995/11/15 15:25:24\n");
    EXPECT_NE(run.err.find("stopping after the item in hand"), std::string::npos) << run.err;
    EXPECT_EQ(Paths().size(), before + 2);
    BKItem first, second;
    ASSERT_TRUE(m_doc.ReadItem("BookMark\\1", first));
    EXPECT_EQ(first.m_stLastUpdate.wYear, 1995);
    ASSERT_TRUE(m_doc.ReadItem("BookMark\\2", second));
    EXPECT_EQ(second.m_stLastUpdate.wYear, 0);
    EXPECT_EQ(second.m_strSearchedStatus, "");
    for (const auto& entry : fs::directory_iterator(m_home.BookMark())) {
      EXPECT_TRUE(entry.path().extension() == ".url") << entry.path();
    }
    EXPECT_FALSE(LastSearch(m_home.SettingsFile()).empty());
    for (const char* file : {"Data/BookMark/1.url", "Data/BookMark/2.url", "Veldrin.conf"}) {
      fs::remove(m_home.Dir() + "/" + file);
    }
  }
}

// An item the run could not write makes the run fail; the servers' own errors
// do not (they are the survey's findings, stored in the items).
TEST_F(SurveyCliTest, AnItemNotWrittenFailsTheRun) {
  AddItem("BookMark", "held", "/ok");
  AddItem("BookMark", "missing", "/gone");
  // Another program locks the item once the run has listed it, and keeps it.
  BKLockedFile holder;
  m_server.SetHandler([&](const Server::Request& request) {
    BKFileError error;
    if (request.Line().find(" /ok") != std::string::npos && !holder.IsOpen()) {
      EXPECT_TRUE(holder.Open(m_home.BookMark() + "/held.url", O_RDONLY, error));
    }
    return Answer(request);
  });

  BKRunResult run = Run({"survey"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "Surveyed 2 bookmarks: 0 updated since the last survey, 2 errors.\n");
  EXPECT_NE(run.err.find("Itemの作成に失敗しました"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1 bookmark could not be written"), std::string::npos) << run.err;

  m_server.SetHandler(Answer);
  holder.Close();
  run = Run({"survey"});
  EXPECT_EQ(run.status, 0) << run.err;  // a 404 alone is no failure of the run
}

// In a network namespace of its own only a loopback that is down exists, so the
// name lookup fails without any query leaving the machine.
TEST_F(SurveyCliTest, UnresolvableHostFailsWhenTheRequestIsSent) {
  if (system("unshare -n true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no network namespaces here";
  BKItem item;
  item.m_strURL = "http://unresolvable.invalid/page.html";
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\nowhere", item));

  BKRunResult run = BKVeldrinProcess(m_home, InHome({"survey"}), {"unshare", "-n"}).Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  BKItem after;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\nowhere", after));
  EXPECT_EQ(after.m_strSearchedStatus.rfind("Send Request にてエラー発生：Reason", 0), 0u)
      << after.m_strSearchedStatus;
  EXPECT_GT(after.m_strSearchedStatus.size(),
            std::string("Send Request にてエラー発生：Reason").size());
}

}  // namespace
