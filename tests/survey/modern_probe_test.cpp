// The probe with the options for today's web, against a loopback http server
// and a TLS front to it whose CA the test makes and trusts.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/recording_progress.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "support/test_probe.h"
#include "support/tls_server.h"
#include "survey/body_hash.h"
#include "survey/log.h"
#include "survey/probe.h"

namespace {

using Server = BKTestHttpServer;

const std::string kDate = "Wed, 15 Nov 1995 06:25:24 GMT";
const std::string kSendFailed = "Send Request にてエラー発生：Reason";

std::string Dated() { return Server::Response("200 OK", {"Last-Modified: " + kDate}); }
std::string Moved(const std::string& status, const std::string& to) {
  return Server::Response(status, {"Location: " + to});
}
// Carries neither a date nor an ETag, so a modern probe has to fall back on hashing the body.
std::string WithBody(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
// Uses the survey's own hash class, so the tests check which bytes are hashed, not the algorithm.
std::string HashOf(const std::string& body) {
  BKBodyHash hash;
  hash.Add(body.data(), body.size());
  return hash.Hex();
}

// Answers by method and path; "{http}" and "{https}" in an answer stand for
// the two servers' addresses. An answer marked once is given one time only.
struct Route {
  std::string m_strMethod;  // "" for any
  std::string m_strPath;
  std::string m_strReply;
  // A used route is erased, so a later one for the same method and path takes over: the 429 case
  // answers its first HEAD with the refusal and the second with a date.
  bool m_bOnce = false;
};

// Lets a probe reach one scripted server directly or through either of two TLS fronts. Member
// order matters: the fronts are built from the server, and the environment variable needs the CA
// file of m_tls. The probe is made last, in SetUp, once the environment is settled, and as a later
// member it is destroyed before the log and the progress object it was given.
class ModernProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BKClearProxyEnv();
    // curl takes a proxy for https URLs from these, and one set on the developer's machine would
    // get the loopback requests.
    unsetenv("https_proxy");
    unsetenv("HTTPS_PROXY");
    m_probe = std::make_unique<BKTestProbe>(m_progress, m_log, nullptr);
    ASSERT_TRUE(m_probe->OpenSurveySession(m_home.Dir() + "/Data/Log.txt"));
    m_modern.SetModern();
    // The ETag and the bytes; texts are compared in probe_steps_test and text_survey_test.
    m_modern.m_bCompareText = false;
  }
  void TearDown() override { m_probe->CloseSurveySession(); }

  // Replaces the routes but keeps m_requests, which therefore grows over several calls in one
  // test. The mutex guards both, as the handler and the test share them.
  void Serve(std::vector<Route> routes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes = std::move(routes);
    m_server.SetHandler([this](const Server::Request& request) {
      const std::string line = request.Line();
      const std::string method = line.substr(0, line.find(' '));
      // Cuts out what lies between the first and the last space: in "HEAD /dir/a HTTP/1.1" the
      // last space is at 11, so 11 - 4 - 1 = 6 characters from position 5 give "/dir/a".
      const std::string path = line.substr(method.size() + 1, line.rfind(' ') - method.size() - 1);
      std::lock_guard<std::mutex> guard(m_mutex);
      m_requests.push_back(method + " " + path);
      for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if (it->m_strPath != path || (!it->m_strMethod.empty() && it->m_strMethod != method)) {
          continue;
        }
        // The reply is built first, because erase destroys the route and invalidates the iterator.
        std::string reply = Fill(it->m_strReply);
        if (it->m_bOnce) m_routes.erase(it);
        return Server::Reply{reply, Server::BKAfter::keepOpen};
      }
      // A path or method the case did not foresee gets a 404, so it turns up as a wrong result.
      return Server::Reply{Server::Response("404 Not Found"), Server::BKAfter::keepOpen};
    });
  }
  // Reads only the two servers' addresses, so the handler may call it with m_mutex held. The inner
  // loop ends because an address contains neither placeholder.
  std::string Fill(std::string text) const {
    for (auto [key, base] : {std::pair<std::string, std::string>{"{http}", m_server.Url("")},
                             {"{https}", m_tls.Url("")}}) {
      for (size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), base);
    }
    return text;
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
  }

  BKTempHome m_home;
  Server m_server;
  BKTestTlsServer m_tls{m_server};
  BKTestTlsServer m_stranger{m_server};  // its CA is trusted by nobody
  BKScopedEnv m_caBundle{"CURL_CA_BUNDLE", m_tls.CaFile()};
  BKRecordingProgress m_progress;
  BKLog m_log;
  std::unique_ptr<BKTestProbe> m_probe;
  BKSurveyOptions m_modern;
  std::mutex m_mutex;
  std::vector<Route> m_routes;
  std::vector<std::string> m_requests;
};

// Runs each row with its own routes and either the modern options or the defaults. The rows also
// pin the method: the first request is a HEAD, and after a followed redirect, a refused HEAD or a
// page without usable date or ETag only a GET is scripted. In the hop row /0 to /5 use up the five
// redirects allowed, and the sixth, asked for by /5, gives the error.
TEST_F(ModernProbeTest, EachOptionAgainstTodaysAnswers) {
  // The 100 bytes past the limit make the hash of the whole body differ from that of the part
  // expected to be read.
  const std::string big(BK_BODY_HASH_LIMIT + 100, 'x');
  struct Case {
    // Not only a label for failures: a name beginning with 429 switches on the timing check at the
    // end of the loop.
    const char* what;
    bool modern;
    std::string url;  // with {http} or {https}
    std::vector<Route> routes;
    bool ok;
    std::string text;       // Last-Modified or error text; empty with a validator
    std::string etag = {};  // the validator expected, if any
    std::string bodyHash = {};
  };
  // clang-format off
  const Case cases[] = {
      {"https with a date", true, "{https}/a", {{"HEAD", "/a", Dated()}}, true, kDate},
      {"https, options off", false, "{https}/a", {{"HEAD", "/a", Dated()}}, false,
       "Error:のURLの形式が不正です"},
      {"http to https", true, "{http}/a",
       {{"HEAD", "/a", Moved("301 Moved", "{https}/b")}, {"GET", "/b", Dated()}}, true, kDate},
      {"https to http", true, "{https}/a",
       {{"HEAD", "/a", Moved("302 Found", "{http}/b")}, {"GET", "/b", Dated()}}, true, kDate},
      {"http to https, options off", false, "{http}/a",
       {{"HEAD", "/a", Moved("301 Moved", "{https}/b")}}, false,
       "Error: the redirected URL does not reference a HTTP resource."},
      {"relative Location", true, "{http}/dir/a",
       {{"HEAD", "/dir/a", Moved("302 Found", "b?x=1")}, {"GET", "/dir/b?x=1", Dated()}}, true,
       kDate},
      {"relative Location, options off", false, "{http}/dir/a",
       {{"HEAD", "/dir/a", Moved("302 Found", "b")}}, false,
       "Error: the redirected URL could not be parsed."},
      {"307 then 308", true, "{http}/a",
       {{"HEAD", "/a", Moved("307 Temporary Redirect", "/b")},
        {"GET", "/b", Moved("308 Permanent Redirect", "/c")},
        {"GET", "/c", Dated()}},
       true, kDate},
      {"307, options off", false, "{http}/a", {{"HEAD", "/a", Moved("307 Temporary", "/b")}},
       false, "情報エラー"},
      {"a loop", true, "{http}/a",
       {{"HEAD", "/a", Moved("302 Found", "/b")}, {"GET", "/b", Moved("302 Found", "/a")}}, false,
       "Error: the site redirects in a loop."},
      {"more hops than allowed", true, "{http}/0",
       {{"HEAD", "/0", Moved("302 Found", "/1")},
        {"GET", "/1", Moved("302 Found", "/2")},
        {"GET", "/2", Moved("302 Found", "/3")},
        {"GET", "/3", Moved("302 Found", "/4")},
        {"GET", "/4", Moved("302 Found", "/5")},
        {"GET", "/5", Moved("302 Found", "/6")}},
       false, "Error: too many redirections (more than 5)."},
      {"HEAD refused with 405", true, "{http}/a",
       {{"HEAD", "/a", Server::Response("405 Method Not Allowed")}, {"GET", "/a", Dated()}}, true,
       kDate},
      {"HEAD refused with 501", true, "{http}/a",
       {{"HEAD", "/a", Server::Response("501 Not Implemented")}, {"GET", "/a", Dated()}}, true,
       kDate},
      {"HEAD refused, options off", false, "{http}/a",
       {{"HEAD", "/a", Server::Response("405 Method Not Allowed")}}, false,
       "サーバーは要求された方式をサポートしていません。"},
      {"429 with a short Retry-After", true, "{http}/a",
       {{"HEAD", "/a", Server::Response("429 Too Many Requests", {"Retry-After: 1"}), true},
        {"HEAD", "/a", Dated()}},
       true, kDate},
      {"503 asking for too long a wait", true, "{http}/a",
       {{"HEAD", "/a", Server::Response("503 Busy", {"Retry-After: 3600"})}}, false,
       "サーバー容量の限界です。"},
      {"no date: the ETag", true, "{http}/a",
       {{"HEAD", "/a", Server::Response("200 OK", {"ETag: W/\"v1\""})}}, true, "", "W/\"v1\""},
      {"no date, no ETag: the body's hash", true, "{https}/a",
       {{"HEAD", "/a", Server::Response("200 OK")}, {"GET", "/a", WithBody("hello")}}, true, "",
       "", HashOf("hello")},
      {"a date that cannot be read counts as none", true, "{http}/a",
       {{"HEAD", "/a", Server::Response("200 OK", {"Last-Modified: yesterday"})},
        {"GET", "/a", WithBody("page")}},
       true, "", "", HashOf("page")},
      {"only the first 2 MB are read", true, "{http}/a",
       {{"HEAD", "/a", Server::Response("200 OK")}, {"GET", "/a", WithBody(big)}}, true, "", "",
       HashOf(big.substr(0, BK_BODY_HASH_LIMIT))},
      {"no date, options off", false, "{http}/a",
       {{"HEAD", "/a", Server::Response("200 OK", {"ETag: \"v1\""})}}, false,
       "サーバーがHTTP1.0以上に対応していません"},
  };
  // clang-format on
  for (const Case& c : cases) {
    Serve(c.routes);
    const auto started = std::chrono::steady_clock::now();
    BKProbeResult result = m_probe->ProbeWith(Fill(c.url), c.modern ? m_modern : BKSurveyOptions{});
    EXPECT_EQ(result.m_bOk, c.ok) << c.what;
    EXPECT_EQ(result.m_strText, c.text) << c.what;
    // A row with an expected ETag or hash wants a validator and an empty text; the others want a
    // date or an error and no validator.
    const bool validator = !c.etag.empty() || !c.bodyHash.empty();
    EXPECT_EQ(result.m_bValidator, validator) << c.what;
    if (validator) {
      EXPECT_EQ(result.m_validator.m_kind,
                c.etag.empty() ? BKValidatorKind::bodyHash : BKValidatorKind::etag)
          << c.what;
      EXPECT_EQ(result.m_validator.m_strValue, c.etag.empty() ? c.bodyHash : c.etag) << c.what;
    }
    // The retry must have waited the full second named by Retry-After. The steady clock keeps a
    // change of the system time out of the measurement.
    if (std::string(c.what).rfind("429", 0) == 0) {
      EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
  }
}

TEST_F(ModernProbeTest, BadCertificateIsASendErrorWithCurlsReason) {
  // A good answer is ready, so a probe that skipped the certificate check would succeed and fail
  // this test.
  Serve({{"HEAD", "/a", Dated()}});
  BKProbeResult result = m_probe->ProbeWith(m_stranger.Url("/a"), m_modern);
  EXPECT_FALSE(result.m_bOk);
  // Only the start is compared, since the rest of curl's reason depends on the TLS library it was
  // built with.
  EXPECT_EQ(result.m_strText.rfind(kSendFailed + "SSL certificate problem", 0), 0u)
      << result.m_strText;
  EXPECT_TRUE(Requests().empty());  // nothing reached the server
}

TEST_F(ModernProbeTest, UserAgentGoesOnTheWire) {
  std::string agent;
  m_server.SetHandler([&](const Server::Request& request) {
    agent = request.Header("User-Agent");
    return Server::Reply{Dated(), Server::BKAfter::keepOpen};
  });
  BKSurveyOptions options;
  options.m_strUserAgent = "Veldrin/2 (+https://example.org)";
  EXPECT_TRUE(m_probe->ProbeWith(m_server.Url("/a"), options).m_bOk);
  EXPECT_EQ(agent, options.m_strUserAgent);
  // Same session, default options: the name from the request before must not stick.
  m_probe->ProbeWith(m_server.Url("/a"), BKSurveyOptions{});
  EXPECT_EQ(agent, "Veldrin");
}

}  // namespace
