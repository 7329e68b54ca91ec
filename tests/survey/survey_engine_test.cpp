#include "survey/survey_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <future>
#include <memory>
#include <regex>
#include <thread>

#include "store/doc.h"
#include "support/http_server.h"
#include "support/message_recorder.h"
#include "support/no_proxy.h"
#include "support/recording_progress.h"
#include "support/temp_home.h"
#include "survey/log.h"
#include "survey/probe.h"
#include "survey/survey_run.h"

namespace {

using Server = BKTestHttpServer;

const std::string kLastModified = "Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT";
constexpr auto kPatience = std::chrono::seconds(20);  // only a failing run waits this long

Server::Reply Dated(const Server::Request& = {}) {
  return {Server::Response("200 OK", {kLastModified})};
}

// Several hosts: every server on an address of its own, all on one gauge.
class SurveyEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BKClearProxyEnv();
    m_home.MakeFolder("BookMark");
  }
  void TearDown() override { g_nSurveyTimeoutMs = BK_SURVEY_TIMEOUT_MS; }

  Server& AddServer(const std::string& address) {
    m_vecServers.push_back(std::make_unique<Server>(address, &m_gauge));
    m_vecServers.back()->SetHandler(Dated);
    return *m_vecServers.back();
  }
  // Titles sort as the items are listed.
  void AddItem(const std::string& title, const std::string& url) {
    BKItem item;
    item.m_strTitle = title;
    item.m_strURL = url;
    item.m_bSearchTaisyo = 1;
    ASSERT_TRUE(m_doc.WriteItem("BookMark\\" + title, item));
  }
  bool Written(const std::string& title) {
    BKItem item;
    EXPECT_TRUE(m_doc.ReadItem("BookMark\\" + title, item));
    return item.m_stLastUpdate.wYear == 1995;
  }
  BKSurveyResult Survey(int connections, int perHost, BKCredentialsPrompt* prompt = nullptr) {
    m_context.m_options.m_nConnections = connections;
    m_context.m_options.m_nConnectionsPerHost = perHost;
    return BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, prompt);
  }

  BKTempHome m_home;
  BKMessageRecorder m_messages;
  BKTestServerGauge m_gauge;
  std::vector<std::unique_ptr<Server>> m_vecServers;
  CBKDoc m_doc{m_home.DataDir()};
  BKLog m_log;
  BKSurveyContext m_context = BKMakeSurveyContext(m_log, m_home.Paths());
  BKRecordingProgress m_progress;
};

// Each server answers only once two requests wait together: a survey that
// never had two requests at one host would hang until its time-out.
TEST_F(SurveyEngineTest, NoHostGetsMoreThanItsShareAndNoMoreThanConnectionsRunAtOnce) {
  g_nSurveyTimeoutMs = 10000;
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    AddServer(address).HoldReplies(2);
  }
  // Listed host by host: the third item of a host waits, later hosts' go first.
  for (int i = 0; i < 12; ++i) {
    AddItem("item" + std::to_string(10 + i), m_vecServers[i / 4]->Url("/" + std::to_string(i)));
  }

  BKSurveyResult result = Survey(4, 2);

  EXPECT_EQ(result.m_end, BKSurveyEnd::completed);
  EXPECT_EQ(result.m_nSurveyed, 12);
  EXPECT_EQ(result.m_nErrors, 0);
  for (const auto& server : m_vecServers) {
    EXPECT_EQ(server->Requests().size(), 4u) << server->Url();
    // Two at once, kept alive and reused for the next two.
    EXPECT_EQ(server->MostConnectionsAtOnce(), 2) << server->Url();
    EXPECT_EQ(server->Connections(), 2) << server->Url();
  }
  EXPECT_LE(m_gauge.MostRequestsAtOnce(), 4);
  EXPECT_TRUE(m_messages.Entries().empty());
}

TEST_F(SurveyEngineTest, ConnectionsOneAsksOneServerAfterAnotherInListOrder) {
  Server& a = AddServer("127.0.0.2");
  Server& b = AddServer("127.0.0.3");
  AddItem("1", a.Url("/1"));
  AddItem("2", b.Url("/2"));
  AddItem("3", a.Url("/3"));
  AddItem("4", b.Url("/4"));

  EXPECT_EQ(Survey(1, 2).m_nSurveyed, 4);
  EXPECT_EQ(m_progress.m_strLastDone, b.Url("/4"));

  EXPECT_EQ(m_gauge.MostRequestsAtOnce(), 1);
  EXPECT_EQ(m_gauge.Arrivals(),
            (std::vector<std::string>{"127.0.0.2 HEAD /1 HTTP/1.1", "127.0.0.3 HEAD /2 HTTP/1.1",
                                      "127.0.0.2 HEAD /3 HTTP/1.1", "127.0.0.3 HEAD /4 HTTP/1.1"}));
}

// The cancel comes while items 1 and 2 are both with their servers, which
// never answer during the run: the run ends at once, both are left as they
// were, nothing else starts.
TEST_F(SurveyEngineTest, CancelDropsTheProbesInFlightAndStartsNoOther) {
  Server& a = AddServer("127.0.0.2");
  Server& b = AddServer("127.0.0.3");
  std::promise<void> runEnded;
  std::shared_future<void> ended = runEnded.get_future().share();
  std::atomic<int> arrived{0};
  // The future by value: a server's thread may still be leaving the wait when
  // the test ends.
  auto held = [this, &arrived, ended](const Server::Request&) {
    if (++arrived == 2) m_progress.Cancel();
    EXPECT_EQ(ended.wait_for(kPatience), std::future_status::ready);
    return Dated();
  };
  a.SetHandler(held);
  b.SetHandler(held);
  AddItem("1", a.Url("/1"));
  AddItem("2", b.Url("/2"));
  AddItem("3", b.Url("/3"));
  AddItem("4", a.Url("/4"));

  BKSurveyResult result = Survey(2, 2);
  runEnded.set_value();

  EXPECT_EQ(result.m_end, BKSurveyEnd::cancelled);
  EXPECT_EQ(result.m_nSurveyed, 0);
  EXPECT_EQ(result.m_nErrors, 0);  // dropped, not failed
  for (const char* title : {"1", "2", "3", "4"}) EXPECT_FALSE(Written(title)) << title;
  EXPECT_EQ(a.Requests().size() + b.Requests().size(), 2u);
  EXPECT_TRUE(result.m_bSearchedSinceStart);
}

// A server that asks for a pause of 100 s: a cancel during it ends the run
// well before, and the item that ended first is written. The bound only
// tells a stop that waits out the pause from one that does not.
TEST_F(SurveyEngineTest, CancelEndsARetryAfterPauseAtOnce) {
  Server& a = AddServer("127.0.0.2");
  std::promise<void> busyArrived;
  a.SetHandler([&](const Server::Request& request) {
    if (request.Line().find(" /busy ") == std::string::npos) return Dated();
    busyArrived.set_value();
    return Server::Reply{Server::Response("429 Too Many Requests", {"Retry-After: 100"})};
  });
  AddItem("1", a.Url("/ok"));
  AddItem("2", a.Url("/busy"));
  m_context.m_options.SetModern();
  std::thread canceller([&] {
    EXPECT_EQ(busyArrived.get_future().wait_for(kPatience), std::future_status::ready);
    m_progress.Cancel();
  });

  std::future<BKSurveyResult> run = std::async(std::launch::async, [&] { return Survey(1, 2); });
  const bool ended = run.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  canceller.join();
  ASSERT_TRUE(ended) << "the stop waited for the pause";
  BKSurveyResult result = run.get();

  EXPECT_EQ(result.m_end, BKSurveyEnd::cancelled);
  EXPECT_EQ(result.m_nSurveyed, 1);
  EXPECT_EQ(result.m_nErrors, 0);
  EXPECT_TRUE(Written("1"));
  BKItem busy;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\2", busy));
  EXPECT_EQ(busy.m_strSearchedStatus, "");
  EXPECT_EQ(busy.m_stLastUpdate.wYear, 0);
  EXPECT_EQ(a.Requests().size(), 2u);
}

// A prompt that keeps the user's time until the run is cancelled, as a front
// end's prompt must.
class BKPromptUntilCancel : public BKCredentialsPrompt {
 public:
  BKPromptUntilCancel(const BKProgress& progress, std::promise<void>& asked)
      : m_progress(progress), m_asked(asked) {}
  bool AskCredentials(const std::string&, std::string&, std::string&) override {
    m_asked.set_value();
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!m_progress.IsCancelled() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  const BKProgress& m_progress;
  std::promise<void>& m_asked;
};

// A cancel while the prompt is open: the prompt's "no" is no refused
// password; the item stays as it was.
TEST_F(SurveyEngineTest, CancelDuringThePromptLeavesTheItemAsItWas) {
  Server& a = AddServer("127.0.0.2");
  a.SetHandler([](const Server::Request&) {
    return Server::Reply{
        Server::Response("401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""})};
  });
  AddItem("1", a.Url("/private"));
  std::promise<void> asked;
  BKPromptUntilCancel prompt(m_progress, asked);
  std::thread canceller([&] {
    EXPECT_EQ(asked.get_future().wait_for(kPatience), std::future_status::ready);
    m_progress.Cancel();
  });

  BKSurveyResult result = Survey(1, 2, &prompt);
  canceller.join();

  EXPECT_EQ(result.m_end, BKSurveyEnd::cancelled);
  EXPECT_EQ(result.m_nErrors, 0);
  BKItem item;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\1", item));
  EXPECT_EQ(item.m_strSearchedStatus, "");
  EXPECT_EQ(a.Requests().size(), 1u);
}

// An exception on the caller's side (here from a feed) leaves through the
// engine: its worker is stopped and joined, the program goes on.
class BKThrowingFeed : public BKSurveyFeed {
 public:
  bool NextItems(std::vector<BKSurveyItem>& items) override {
    items.push_back({m_strUrl, true, {}});
    return false;
  }
  bool ItemDone(long, const BKProbeResult*) override { throw std::runtime_error("feed"); }
  std::string m_strUrl;
};

TEST_F(SurveyEngineTest, AnExceptionOnTheCallersSideStopsTheWorker) {
  Server& a = AddServer("127.0.0.2");
  BKThrowingFeed feed;
  feed.m_strUrl = a.Url("/1");
  EXPECT_THROW(
      {
        BKSurveyEngine engine(m_progress, m_log, nullptr);
        ASSERT_TRUE(engine.Open());
        engine.Run(feed, m_context.m_options);
      },
      std::runtime_error);
}

// The prompt waits on the calling thread; the worker meanwhile surveys the
// other host to the end.
class BKPatientPrompt : public BKCredentialsPrompt {
 public:
  explicit BKPatientPrompt(std::shared_future<void> others) : m_others(std::move(others)) {}
  bool AskCredentials(const std::string& url, std::string& user, std::string& password) override {
    m_vecAsked.push_back(url);
    m_bOthersWentOn = m_others.wait_for(kPatience) == std::future_status::ready;
    user = "user";
    password = "s3cret";
    return true;
  }
  std::shared_future<void> m_others;
  std::vector<std::string> m_vecAsked;
  bool m_bOthersWentOn = false;
};

TEST_F(SurveyEngineTest, OtherHostsGoOnWhileThePromptIsOpen) {
  Server& a = AddServer("127.0.0.2");
  Server& b = AddServer("127.0.0.3");
  a.SetHandler([](const Server::Request& request) {
    if (request.HasHeader("Authorization")) return Dated();
    return Server::Reply{
        Server::Response("401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""})};
  });
  std::promise<void> lastArrived;
  b.SetHandler([&](const Server::Request& request) {
    if (request.Line().find(" /4 ") != std::string::npos) lastArrived.set_value();
    return Dated();
  });
  AddItem("1", a.Url("/private"));
  for (const char* n : {"2", "3", "4"}) AddItem(n, b.Url(std::string("/") + n));
  BKPatientPrompt prompt(lastArrived.get_future().share());

  BKSurveyResult result = Survey(2, 2, &prompt);

  EXPECT_TRUE(prompt.m_bOthersWentOn);
  EXPECT_EQ(prompt.m_vecAsked, std::vector<std::string>{a.Url("/private")});
  EXPECT_EQ(result.m_nErrors, 0);
  for (const char* title : {"1", "2", "3", "4"}) EXPECT_TRUE(Written(title)) << title;
  // Listed in list order, not in the order the probes ended.
  std::vector<std::string> updated;
  for (const BKSurveyUpdate& update : result.m_vecUpdated) updated.push_back(update.m_strTitle);
  EXPECT_EQ(updated, (std::vector<std::string>{"1", "2", "3", "4"}));
  ASSERT_EQ(a.Requests().size(), 2u);
  EXPECT_EQ(a.Requests()[1].Header("Authorization"), "Basic dXNlcjpzM2NyZXQ=");
}

// Watches which threads call it, and says when the run has told it twice
// that it waits.
class BKThreadWatcher : public BKProgressObserver {
 public:
  void OnProgressChanged(const BKProgress&) override { Saw(); }
  void OnStatusLineChanged(const BKProgress&) override { Saw(); }
  void OnWaiting(const BKProgress&) override {
    Saw();
    if (++m_nWaiting == 2) m_waitedTwice.set_value();
  }
  void Saw() {
    if (std::this_thread::get_id() != m_caller) ++m_nElsewhere;
  }
  const std::thread::id m_caller = std::this_thread::get_id();
  int m_nElsewhere = 0;
  int m_nWaiting = 0;
  std::promise<void> m_waitedTwice;
};

// A front end that processes its input only in observer calls keeps getting
// them while a server is slow, and only ever on its own thread.
TEST_F(SurveyEngineTest, ObserversAreCalledOnTheCallersThreadAndToldOfWaiting) {
  Server& a = AddServer("127.0.0.2");
  BKThreadWatcher watcher;
  std::shared_future<void> waited = watcher.m_waitedTwice.get_future().share();
  a.SetHandler([&](const Server::Request&) {
    EXPECT_EQ(waited.wait_for(kPatience), std::future_status::ready);
    return Dated();
  });
  AddItem("1", a.Url("/slow"));
  m_progress.AddObserver(watcher);

  EXPECT_EQ(Survey(8, 2).m_nErrors, 0);
  m_progress.RemoveObserver(watcher);

  EXPECT_GE(watcher.m_nWaiting, 2);
  EXPECT_EQ(watcher.m_nElsewhere, 0);
  EXPECT_TRUE(Written("1"));
}

// Two probes in flight at once notify in turns; in the log each item's lines
// still stand together.
TEST_F(SurveyEngineTest, TheLinesOfOneItemStandTogetherInTheLog) {
  Server& a = AddServer("127.0.0.2");
  Server& b = AddServer("127.0.0.3");
  std::promise<void> bArrived;
  std::shared_future<void> bThere = bArrived.get_future().share();
  a.SetHandler([&](const Server::Request&) {
    EXPECT_EQ(bThere.wait_for(kPatience), std::future_status::ready);
    return Dated();
  });
  b.SetHandler([&](const Server::Request&) {
    bArrived.set_value();
    return Dated();
  });
  AddItem("1", a.Url("/1"));
  AddItem("2", b.Url("/2"));

  EXPECT_EQ(Survey(2, 2).m_nErrors, 0);

  // The progress saw the two items' notifications interleaved ...
  std::vector<std::string> shown;
  for (const std::string& line : m_progress.m_vecStatusLines) {
    std::string prefix = line.substr(0, line.find('\n'));
    if (shown.empty() || shown.back() != prefix) shown.push_back(prefix);
  }
  EXPECT_GT(shown.size(), 3u);
  // ... the log has one run of lines per item (DEBUG lines: prefix, text).
  static const std::regex kDebug(R"(---DEBUG    (.*))");
  const std::string log = m_home.ReadFile("Data/Log.txt");
  std::vector<std::string> prefixes;
  size_t start = 0;
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::smatch m;
    const std::string line = log.substr(start, end - start);
    if (!std::regex_search(line, m, kDebug)) continue;
    prefixes.push_back(m[1]);
    end = log.find("\r\n", end + 2);  // the text line after it
    if (end == std::string::npos) break;
  }
  std::vector<std::string> runs;
  for (const std::string& prefix : prefixes) {
    if (runs.empty() || runs.back() != prefix) runs.push_back(prefix);
  }
  for (const std::string& url : {a.Url("/1"), b.Url("/2")}) {
    EXPECT_EQ(std::count(runs.begin(), runs.end(), url), 1) << url;
  }
}

}  // namespace
