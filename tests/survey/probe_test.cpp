#include "survey/probe.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>

#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/recording_progress.h"
#include "support/temp_home.h"
#include "support/test_probe.h"
#include "survey/internet_session.h"
#include "survey/log.h"
#include "survey/probe_status.h"
#include "survey/url_request.h"

namespace {

using Server = BKTestHttpServer;

const std::string kLastModified = "Wed, 15 Nov 1995 06:25:24 GMT";
const std::string kSendFailed = "Send Request にてエラー発生：Reason";
const std::string kRefused = "アクセスが拒否されました。パスワードが違います";

std::string Ok(const std::vector<std::string>& extra = {}) {
  std::vector<std::string> headers = {"Last-Modified: " + kLastModified};
  headers.insert(headers.end(), extra.begin(), extra.end());
  return Server::Response("200 OK", headers);
}

class BKScriptedPrompt : public BKCredentialsPrompt {
 public:
  bool AskCredentials(const std::string& url, std::string& user, std::string& password) override {
    m_vecAskedFor.push_back(url);
    if (!m_bAnswer) return false;
    user = "user";
    password = "s3cret";
    return true;
  }
  bool m_bAnswer = true;
  std::vector<std::string> m_vecAskedFor;
};

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BKClearProxyEnv();
    m_pProbe = std::make_unique<BKTestProbe>(m_progress, m_log, WithPrompt() ? &m_prompt : nullptr);
    ASSERT_TRUE(m_pProbe->OpenSurveySession(m_home.Dir() + "/Data/Log.txt"));
  }
  void TearDown() override { m_pProbe->CloseSurveySession(); }
  virtual bool WithPrompt() const { return false; }

  bool Probe(const std::string& url) {
    m_progress.m_strStatusPrefix = url;
    return m_pProbe->ProbeUrl(url, m_strText);
  }
  // The status lines expected for these notification codes during `url`.
  static std::vector<std::string> Lines(const std::string& url, const std::vector<int>& codes) {
    std::vector<std::string> lines;
    for (int code : codes) lines.push_back(url + "\n" + BKStatusText(code, "127.0.0.1"));
    return lines;
  }
  std::vector<std::string> LinesSince(size_t start) const {
    return {m_progress.m_vecStatusLines.begin() + static_cast<long>(start),
            m_progress.m_vecStatusLines.end()};
  }

  BKTempHome m_home;
  Server m_server;
  BKRecordingProgress m_progress;
  BKLog m_log;
  BKScriptedPrompt m_prompt;
  std::unique_ptr<BKTestProbe> m_pProbe;
  std::string m_strText;
};

// A probe with the password prompt.
class ProbeWithPromptTest : public ProbeTest {
 protected:
  bool WithPrompt() const override { return true; }
};

TEST_F(ProbeTest, SendsHeadWithTheFixedHeadersAndReturnsLastModified) {
  m_server.Queue(Ok());
  ASSERT_TRUE(Probe(m_server.Url("/dir/page.html?a=1&b=2#part")));
  EXPECT_EQ(m_strText, kLastModified);

  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const Server::Request& r = requests[0];
  EXPECT_EQ(r.Line(), "HEAD /dir/page.html?a=1&b=2 HTTP/1.1");
  EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(m_server.Port()));
  EXPECT_EQ(r.Header("User-Agent"), "Veldrin");
  EXPECT_EQ(r.Header("Accept"), "text/*");
  EXPECT_EQ(r.Header("Pragma"), "no-cache");
  EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
  EXPECT_FALSE(r.HasHeader("Authorization"));
}

TEST_F(ProbeTest, FinalStatusGivesItsText) {
  struct Row {
    std::string reply;
    bool ok;
    std::string text;
  };
  const Row rows[] = {
      {Server::Response("204 No Content", {"Last-Modified: " + kLastModified}), true,
       kLastModified},
      {Server::Response("200 OK"), false, "サーバーがHTTP1.0以上に対応していません"},
      {Server::Response("200 OK", {"Last-Modified:"}), false,
       "サーバーがHTTP1.0以上に対応していません"},
      {Server::Response("300 Multiple Choices"), false, "情報エラー"},
      {Server::Response("304 Not Modified"), false, "情報エラー"},
      {Server::Response("305 Use Proxy"), false, "情報エラー"},
      {Server::Response("307 Temporary Redirect", {"Location: /x"}), false, "情報エラー"},
      {Server::Response("400 Bad Request"), false, "不適切な要求です。"},
      {Server::Response("403 Forbidden"), false, "要求エラー"},
      {Server::Response("404 Not Found"), false, "要求された URL が見つかりません。"},
      {Server::Response("405 Method Not Allowed"), false,
       "サーバーは要求された方式をサポートしていません。"},
      {Server::Response("500 Internal Server Error"), false, "原因不明のサーバー エラー。"},
      {Server::Response("502 Bad Gateway"), false, "サーバーエラー"},
      {Server::Response("503 Service Unavailable"), false, "サーバー容量の限界です。"},
      {Server::Response("600 Odd"), false, "UnKnownError"},
  };
  for (const Row& row : rows) {
    m_server.Queue(row.reply);
    SCOPED_TRACE(row.reply);
    EXPECT_EQ(Probe(m_server.Url("/p")), row.ok);
    EXPECT_EQ(m_strText, row.text);
  }
  // Interim codes never arrive as a final status over the wire.
  EXPECT_EQ(BKProbeStatusText(100), "UnKnownError");
  EXPECT_EQ(BKProbeStatusText(199), "UnKnownError");
  // Every answer came over the one kept connection.
  EXPECT_EQ(m_server.Connections(), 1);
}

TEST_F(ProbeTest, NonHttpUrlsFailBeforeAnyConnection) {
  for (std::string url : {std::string("https://127.0.0.1:1/"), std::string("ftp://127.0.0.1/"),
                          std::string("127.0.0.1/page"), std::string(""), std::string("http://"),
                          std::string("/relative/page.html")}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(Probe(url));
    EXPECT_EQ(m_strText, "Error:のURLの形式が不正です");
  }
  EXPECT_EQ(m_server.Connections(), 0);
}

TEST_F(ProbeTest, UrlGoesOnTheWireEncoded) {
  struct Row {
    std::string path;  // after the server's address
    std::string line;  // request line the server got
  };
  const Row rows[] = {
      {"/パス/ページ.html?q=値&r=ü",
       "HEAD /%e3%83%91%e3%82%b9/%e3%83%9a%e3%83%bc%e3%82%b8.html?q=%e5%80%a4&r=%c3%bc HTTP/1.1"},
      {"/a b/c.html?x=1 2", "HEAD /a%20b/c.html?x=1%202 HTTP/1.1"},
      {"/already%20done?q=%E5%80%A4", "HEAD /already%20done?q=%E5%80%A4 HTTP/1.1"},
      {"/plain?a=1&b=2", "HEAD /plain?a=1&b=2 HTTP/1.1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    size_t seen = m_server.Requests().size();
    m_server.Queue(Ok());
    EXPECT_TRUE(Probe(m_server.Url(row.path))) << m_strText;
    auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), seen + 1);
    EXPECT_EQ(requests.back().Line(), row.line);
  }
  // A blank in the Location of a redirection is sent as %20 too.
  m_server.Queue(Server::Response("302 Found", {"Location: " + m_server.Url("/new page?k=a b")}));
  m_server.Queue(Ok());
  EXPECT_TRUE(Probe(m_server.Url("/old")));
  EXPECT_EQ(m_server.Requests().back().Line(), "GET /new%20page?k=a%20b HTTP/1.1");
}

TEST(UrlRequestTest, InternationalHostNameBecomesAsciiInAnyLocale) {
  // The tests run in the "C" locale for this check, as the terminal does.
  std::string ascii;
  ASSERT_TRUE(BKHostToAscii("bücher.example", ascii));
  EXPECT_EQ(ascii, "xn--bcher-kva.example");
  ASSERT_TRUE(BKHostToAscii("例え.テスト", ascii));
  EXPECT_EQ(ascii, "xn--r8jz45g.xn--zckzah");
  ASSERT_TRUE(BKHostToAscii("127.0.0.1", ascii));
  EXPECT_EQ(ascii, "127.0.0.1");
  std::string url;
  ASSERT_EQ(BKRequestUrl("http://u:p@例え.テスト:8080/ページ#frag", url), BKUrlCheck::http);
  EXPECT_EQ(url, "http://xn--r8jz45g.xn--zckzah:8080/%e3%83%9a%e3%83%bc%e3%82%b8");
  EXPECT_EQ(BKRequestUrl("http://bad host/", url), BKUrlCheck::notUrl);
}

TEST_F(ProbeTest, ResponseCutOffInItsHeadersIsAReceiveError) {
  for (std::string cut :
       {std::string("HTTP/1.1 200 OK\r\nLast-Modified: Wed, 15 Nov"),
        std::string("HTTP/1.1 200 OK\r\nLast-Modified: ") + kLastModified + "\r\n"}) {
    SCOPED_TRACE(cut);
    m_server.Queue(cut, Server::BKAfter::close);
    EXPECT_FALSE(Probe(m_server.Url("/cut")));
    EXPECT_EQ(m_strText.rfind(kSendFailed, 0), 0u) << m_strText;
    EXPECT_GT(m_strText.size(), kSendFailed.size());
  }
}

TEST_F(ProbeTest, FinalInformationalStatusIsUnknown) {
  struct Restore {
    ~Restore() { g_nSurveyTimeoutMs = BK_SURVEY_TIMEOUT_MS; }
  } restore;
  g_nSurveyTimeoutMs = 300;
  // Closed after it: known at once. Left open: libcurl waits for the answer
  // that would follow an interim status until the time-out.
  for (auto after : {Server::BKAfter::close, Server::BKAfter::hang}) {
    for (std::string status : {"101 Switching Protocols", "100 Continue", "199 Odd"}) {
      SCOPED_TRACE(status + (after == Server::BKAfter::close ? " close" : " hang"));
      m_server.Queue(Server::Reply{"HTTP/1.1 " + status + "\r\n\r\n", after});
      auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(Probe(m_server.Url("/info")));
      EXPECT_EQ(m_strText, "UnKnownError");
      auto elapsed = std::chrono::steady_clock::now() - start;
      if (after == Server::BKAfter::close) {
        EXPECT_LT(elapsed, std::chrono::milliseconds(250));
      }
    }
  }
}

TEST_F(ProbeTest, RedirectionIsFollowedOnceWithGet) {
  Server target;
  struct Row {
    std::vector<std::string> headers;  // of the 302 (or 301/303) answer
    std::string status;
    std::vector<std::string> targetReplies;
    bool ok;
    std::string text;
    std::string targetLine;  // request line the target got, empty for none
  };
  const std::string there = target.Url("/new?x=1");
  const Row rows[] = {
      {{"Location: " + there}, "302 Found", {Ok()}, true, kLastModified, "GET /new?x=1 HTTP/1.1"},
      {{"location:   " + there + "  "},
       "301 Moved Permanently",
       {Ok()},
       true,
       kLastModified,
       "GET /new?x=1 HTTP/1.1"},
      // The header named Location counts, not the first "Location: " text.
      {{"Content-Location: " + target.Url("/wrong"), "Location: " + there},
       "303 See Other",
       {Ok()},
       true,
       kLastModified,
       "GET /new?x=1 HTTP/1.1"},
      {{"Location: /new/page.html"},
       "302 Found",
       {},
       false,
       "Error: the redirected URL could not be parsed.",
       ""},
      {{"Location: https://127.0.0.1/"},
       "302 Found",
       {},
       false,
       "Error: the redirected URL does not reference a HTTP resource.",
       ""},
      {{}, "302 Found", {}, false, "Error: Site redirects with no new location", ""},
      {{"Location: " + there},
       "302 Found",
       {Server::Response("302 Found", {"Location: " + there})},
       false,
       "Error: Got status code 302",
       "GET /new?x=1 HTTP/1.1"},
      {{"Location: " + there},
       "302 Found",
       {Server::Response("404 Not Found")},
       false,
       "Error: Got status code 404",
       "GET /new?x=1 HTTP/1.1"},
      {{"Location: " + there},
       "302 Found",
       {Server::Response("200 OK")},
       false,
       "サーバーがHTTP1.0以上に対応していません",
       "GET /new?x=1 HTTP/1.1"},
  };
  size_t seen = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text + " " + row.status);
    m_server.Queue(Server::Response(row.status, row.headers));
    for (const std::string& reply : row.targetReplies) target.Queue(reply);
    EXPECT_EQ(Probe(m_server.Url("/old")), row.ok);
    EXPECT_EQ(m_strText, row.text);
    auto requests = target.Requests();
    if (row.targetLine.empty()) {
      EXPECT_EQ(requests.size(), seen);
      continue;
    }
    ASSERT_EQ(requests.size(), seen + 1);
    EXPECT_EQ(requests[seen].Line(), row.targetLine);
    EXPECT_EQ(requests[seen].Header("Accept"), "text/*");
    ++seen;
  }
}

TEST_F(ProbeTest, UnreadBodyOfRedirectedGetDoesNotSpoilTheNextProbe) {
  m_server.Queue(Server::Response("302 Found", {"Location: " + m_server.Url("/new")}));
  m_server.Queue("HTTP/1.1 200 OK\r\nLast-Modified: " + kLastModified +
                 "\r\nContent-Length: 11\r\n\r\nhello world");
  m_server.Queue(Server::Response("200 OK", {"Last-Modified: Thu, 16 Nov 1995 00:00:00 GMT"}));
  ASSERT_TRUE(Probe(m_server.Url("/old")));
  EXPECT_EQ(m_strText, kLastModified);
  ASSERT_TRUE(Probe(m_server.Url("/next")));
  EXPECT_EQ(m_strText, "Thu, 16 Nov 1995 00:00:00 GMT");
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].Line(), "HEAD /next HTTP/1.1");
  EXPECT_NE(requests[2].m_nConnection, requests[1].m_nConnection);
}

TEST_F(ProbeTest, UnauthorizedWithoutPromptIsRefused) {
  m_server.Queue(Server::Response("401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""}));
  EXPECT_FALSE(Probe(m_server.Url("/private")));
  EXPECT_EQ(m_strText, kRefused);
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

TEST_F(ProbeWithPromptTest, UnauthorizedAsksOnceAndResendsOnce) {
  const std::string challenge = "WWW-Authenticate: Basic realm=\"r\"";
  // Cancelled: refused, nothing resent.
  m_prompt.m_bAnswer = false;
  m_server.Queue(Server::Response("401 Unauthorized", {challenge}));
  EXPECT_FALSE(Probe(m_server.Url("/private")));
  EXPECT_EQ(m_strText, kRefused);
  EXPECT_EQ(m_prompt.m_vecAskedFor, std::vector<std::string>{m_server.Url("/private")});
  EXPECT_EQ(m_server.Requests().size(), 1u);

  // Credentials given: exactly one resend, with them; the probe goes on with its status.
  m_prompt.m_bAnswer = true;
  m_server.Queue(Server::Response("401 Unauthorized", {challenge}));
  m_server.Queue(Ok());
  EXPECT_TRUE(Probe(m_server.Url("/private")));
  EXPECT_EQ(m_strText, kLastModified);
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[1].HasHeader("Authorization"));
  EXPECT_EQ(requests[2].Line(), "HEAD /private HTTP/1.1");
  EXPECT_EQ(requests[2].Header("Authorization"), "Basic dXNlcjpzM2NyZXQ=");  // user:s3cret

  // A second 401 is not asked about again; the next probe carries no credentials.
  m_server.Queue(Server::Response("401 Unauthorized", {challenge}));
  m_server.Queue(Server::Response("401 Unauthorized", {challenge}));
  m_server.Queue(Ok());
  EXPECT_FALSE(Probe(m_server.Url("/private")));
  EXPECT_EQ(m_strText, "要求エラー");
  EXPECT_TRUE(Probe(m_server.Url("/public")));
  requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(m_prompt.m_vecAskedFor.size(), 3u);
  EXPECT_FALSE(requests[5].HasHeader("Authorization"));

  // The credentials never reach the log.
  m_pProbe->CloseSurveySession();
  std::string log = m_home.ReadFile("Data/Log.txt");
  EXPECT_NE(log.find(m_server.Url("/private")), std::string::npos);
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
  EXPECT_EQ(log.find("dXNlcjpzM2NyZXQ="), std::string::npos);
}

TEST_F(ProbeWithPromptTest, DigestChallengeIsAnsweredWithDigest) {
  m_server.SetHandler([](const Server::Request& r) {
    if (r.Header("Authorization").rfind("Digest ", 0) == 0) return Server::Reply{Ok()};
    return Server::Reply{Server::Response(
        "401 Unauthorized", {"WWW-Authenticate: Digest realm=\"r\", nonce=\"abc\", qop=\"auth\""})};
  });
  EXPECT_TRUE(Probe(m_server.Url("/digest")));
  auto requests = m_server.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().Header("Authorization").find("username=\"user\""), std::string::npos);
}

TEST_F(ProbeTest, SilentServerTimesOut) {
  struct Restore {
    ~Restore() { g_nSurveyTimeoutMs = BK_SURVEY_TIMEOUT_MS; }
  } restore;
  g_nSurveyTimeoutMs = 300;
  m_server.Queue(Server::Reply{"", Server::BKAfter::hang});
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Probe(m_server.Url("/slow")));
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  EXPECT_GE(elapsed, std::chrono::milliseconds(250));
  EXPECT_EQ(m_strText.rfind(kSendFailed, 0), 0u) << m_strText;
  EXPECT_GT(m_strText.size(), kSendFailed.size());
}

TEST_F(ProbeTest, RefusedConnectionFailsAtSend) {
  BKRefusingPort port;
  const std::string url = "http://127.0.0.1:" + std::to_string(port.Port()) + "/";
  size_t start = m_progress.m_vecStatusLines.size();
  EXPECT_FALSE(Probe(url));
  EXPECT_EQ(m_strText.rfind(kSendFailed, 0), 0u) << m_strText;
  EXPECT_GT(m_strText.size(), kSendFailed.size());
  EXPECT_LE(m_strText.size(), kSendFailed.size() + 255);
  // Resolving, connecting, and the socket closed again.
  EXPECT_EQ(LinesSince(start), Lines(url, {10, 11, 20, 50, 51}));
}

TEST_F(ProbeTest, NotificationsComeInTheClientsOrder) {
  ASSERT_EQ(m_progress.m_vecStatusLines, std::vector<std::string>{"\n新規ハンドルを作成しました"});
  m_server.Queue(Ok());
  m_server.Queue(Ok({"Connection: close"}));
  m_server.Queue(Ok());
  const std::string a = m_server.Url("/a"), b = m_server.Url("/b"), c = m_server.Url("/c");

  size_t start = m_progress.m_vecStatusLines.size();
  ASSERT_TRUE(Probe(a));  // fresh connection
  EXPECT_EQ(LinesSince(start), Lines(a, {10, 11, 20, 21, 30, 31, 40, 41}));

  start = m_progress.m_vecStatusLines.size();
  ASSERT_TRUE(Probe(b));  // reused connection, closed by the server's answer
  EXPECT_EQ(LinesSince(start), Lines(b, {30, 31, 40, 41, 50, 51}));

  start = m_progress.m_vecStatusLines.size();
  ASSERT_TRUE(Probe(c));  // fresh again, kept until the session closes
  EXPECT_EQ(LinesSince(start), Lines(c, {10, 11, 20, 21, 30, 31, 40, 41}));

  start = m_progress.m_vecStatusLines.size();
  m_pProbe->CloseSurveySession();
  EXPECT_EQ(LinesSince(start), Lines(c, {50, 51, 70}));
  EXPECT_EQ(m_server.Connections(), 2);
}

TEST(StatusTextTest, AddressGoesIntoTheConnectTexts) {
  EXPECT_EQ(BKStatusText(20, "192.0.2.7"), "ソケット アドレス (SOCKADDR) 192.0.2.7へ接続します。");
  EXPECT_EQ(BKStatusText(21, "::1"), "ソケット アドレス (SOCKADDR) ::1への接続に成功しました。");
  EXPECT_EQ(BKStatusText(100, ""), "エラー発生");
  EXPECT_EQ(BKStatusText(42, "x"), "");
}

}  // namespace
