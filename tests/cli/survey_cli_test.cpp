#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/settings.h"
#include "store/doc.h"
#include "support/http_server.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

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
    for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    m_server.SetHandler(Answer);
  }
  void AddItem(const std::string& folder, const std::string& title, const std::string& path) {
    m_home.MakeFolder(folder);
    BKItem item;
    item.m_strURL = m_server.Url(path);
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
  static std::string LastSearch() {
    std::string value;
    BKGetProfileString("Settings", "LastSearch", value);
    return value;
  }

  BKTempHome m_home;
  Server m_server;
  CBKDoc m_doc;
};

TEST_F(SurveyCliTest, SurveyStoresTimesAndErrorsThatItemsThenShows) {
  AddItem("BookMark", "fine", "/ok");
  AddItem("BookMark\\Sub", "gone", "/gone");
  AddItem("BookMark\\Sub", "private", "/private");

  BKRunResult run = Run({"survey"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Surveyed 3 bookmarks: 1 updated since the last survey, 2 errors.\n");
  // Not a terminal: one plain line per surveyed item.
  EXPECT_NE(run.err.find(m_server.Url("/gone")), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos);
  EXPECT_FALSE(LastSearch().empty());
  EXPECT_NE(m_home.ReadFile("Data/Log.txt").find("調査の終了"), std::string::npos);

  BKRunResult items = Run({"items", "BookMark"});
  EXPECT_NE(items.out.find("fine\t1\t1995/11/15 15:25:24\t"), std::string::npos) << items.out;
  items = Run({"items", "BookMark/Sub"});
  EXPECT_NE(items.out.find("要求された URL が見つかりません。"), std::string::npos) << items.out;
  // No terminal to ask on: a 401 counts as refused.
  EXPECT_NE(items.out.find("アクセスが拒否されました。パスワードが違います"), std::string::npos);
}

TEST_F(SurveyCliTest, BranchOnlyAndMissingFolder) {
  AddItem("BookMark", "top", "/ok");
  AddItem("BookMark\\Sub", "below", "/ok");

  BKRunResult run = Run({"survey", "BookMark\\Sub"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Paths(), std::vector<std::string>{"HEAD /ok HTTP/1.1"});
  EXPECT_EQ(run.out, "Surveyed 1 bookmark: 1 updated since the last survey, 0 errors.\n");

  run = Run({"survey", "BookMark/Nowhere"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ﾃﾞｨｽｸｱｸｾｽ中に内部ｴﾗｰが発生しました"), std::string::npos) << run.err;
  EXPECT_EQ(Paths().size(), 1u);
}

TEST_F(SurveyCliTest, CtrlCStopsAfterTheItemInHand) {
  AddItem("BookMark", "1", "/slow");
  AddItem("BookMark", "2", "/ok");
  std::promise<void> arrived, release;
  std::shared_future<void> go = release.get_future().share();
  m_server.SetHandler([&](const Server::Request& request) {
    if (request.Line().find(" /slow") == std::string::npos) return Answer(request);
    arrived.set_value();
    go.wait();
    return Server::Reply{Server::Response("200 OK", {"Last-Modified: Fri, 01 Jan 2021 00:00:00 GMT"})};
  });

  BKVeldrinProcess process(m_home, InHome({"survey"}));
  ASSERT_EQ(arrived.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  kill(process.Pid(), SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  release.set_value();
  BKRunResult run = process.Wait();

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Survey cancelled.\nSurveyed 1 bookmark: 1 updated since the last survey, 0 errors.\n");
  EXPECT_EQ(Paths(), std::vector<std::string>{"HEAD /slow HTTP/1.1"});
  BKItem first;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\1", first));
  EXPECT_EQ(first.m_stLastUpdate.wYear, 2021);
  EXPECT_FALSE(LastSearch().empty());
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
  EXPECT_GT(after.m_strSearchedStatus.size(), std::string("Send Request にてエラー発生：Reason").size());
}

}  // namespace
