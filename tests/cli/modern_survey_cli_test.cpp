// `veldrin survey --modern` against a loopback https server whose CA the test
// makes; without it the same bookmarks get the classic texts.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "store/doc.h"
#include "support/date_time.h"
#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "support/tls_server.h"
#include "support/veldrin_process.h"

namespace {

using Server = BKTestHttpServer;

TEST(ModernSurveyCliTest, ModernRunSurveysHttpsAndRedirectsTheClassicOneDoesNot) {
  BKClearProxyEnv();
  BKScopedEnv noHttpsProxy("https_proxy", nullptr), noHttpsProxyToo("HTTPS_PROXY", nullptr);
  BKTempHome home;
  Server server;
  BKTestTlsServer tls(server);
  BKScopedEnv ca("CURL_CA_BUNDLE", tls.CaFile());
  server.SetHandler([&](const Server::Request& request) {
    const std::string line = request.Line();
    if (line.find(" /old ") != std::string::npos) {
      return Server::Reply{Server::Response("301 Moved", {"Location: " + tls.Url("/new")})};
    }
    return Server::Reply{
        Server::Response("200 OK", {"Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT"})};
  });
  CBKDoc doc(home.DataDir());
  for (auto [title, url] : {std::pair<std::string, std::string>{"secure", tls.Url("/a")},
                            {"moved", server.Url("/old")}}) {
    BKItem item;
    item.m_strURL = url;
    ASSERT_TRUE(doc.WriteItem("BookMark\\" + title, item));
  }
  auto read = [&](const std::string& title) {
    BKItem item;
    EXPECT_TRUE(doc.ReadItem("BookMark\\" + title, item));
    return item;
  };

  BKRunResult classic = BKVeldrinProcess(home, {"--home", home.Dir(), "survey"}).Wait();
  EXPECT_EQ(classic.status, 0);
  EXPECT_EQ(classic.out,
            "Surveyed 2 bookmarks: 0 updated since the last survey, 2 errors.\n"
            "1 https bookmark was not surveyed: 'veldrin config Https true' or --modern surveys "
            "them.\n");
  EXPECT_EQ(read("secure").m_strSearchedStatus, "Error:のURLの形式が不正です");
  EXPECT_EQ(read("moved").m_strSearchedStatus,
            "Error: the redirected URL does not reference a HTTP resource.");
  BKRunResult classicJson =
      BKVeldrinProcess(home, {"--home", home.Dir(), "survey", "--json"}).Wait();
  EXPECT_NE(classicJson.out.find("\"httpsSkipped\": 1,"), std::string::npos) << classicJson.out;

  BKRunResult modern = BKVeldrinProcess(home, {"--home", home.Dir(), "survey", "--modern"}).Wait();
  EXPECT_EQ(modern.status, 0);
  EXPECT_EQ(modern.out.substr(0, modern.out.find('\n')),
            "Surveyed 2 bookmarks: 0 updated since the last survey, 0 errors.");
  for (const char* title : {"secure", "moved"}) {
    const BKItem item = read(title);
    EXPECT_EQ(item.m_strSearchedStatus, "") << title;
    EXPECT_EQ(item.m_stLastUpdate, BKTime(1995, 11, 15, 15, 25, 24)) << title;
  }
}

}  // namespace
