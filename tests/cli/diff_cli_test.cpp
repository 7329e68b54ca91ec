// `veldrin diff` after terminal surveys that compared a loopback page's
// text: nothing kept, one text, then the edited sentence as a diff.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "store/doc.h"
#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

using Server = BKTestHttpServer;

std::string Page(const std::string& sentence) {
  return "<html><head><title>Harbour notes</title></head><body><main><p>" + sentence +
         "</p><p>The ferry to the north island leaves from the second pier every morning, "
         "weather permitting, and returns before dark.</p></main></body></html>";
}

TEST(DiffCliTest, ShowsTheEditedSentenceOnceTwoTextsWereKept) {
  BKClearProxyEnv();
  BKTempHome home;
  Server server;
  std::mutex mutex;
  std::string body;
  server.SetHandler([&](const Server::Request& request) {
    std::lock_guard<std::mutex> lock(mutex);
    if (request.Line().rfind("HEAD ", 0) == 0) return Server::Reply{Server::Response("200 OK")};
    return Server::Reply{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body};
  });
  const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/h";
  BKItem item;
  item.m_strURL = url;
  home.MakeDir("Data/BookMark/News");
  ASSERT_TRUE(CBKDoc(home.DataDir()).WriteItem("BookMark\\News\\Harbour", item));
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home.Dir()});
    return BKVeldrinProcess(home, args).Wait();
  };
  auto survey = [&](const std::string& sentence) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      body = Page(sentence);
    }
    EXPECT_EQ(run({"survey", "--modern"}).status, 0);
  };

  BKRunResult none = run({"diff", "News/Harbour"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no text of BookMark\\News\\Harbour was kept"), std::string::npos)
      << none.err;

  survey("Boats are checked at the harbour every Tuesday.");
  BKRunResult one = run({"diff", "News/Harbour"});
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.err.find("one text of"), std::string::npos) << one.err;

  survey("Boats are checked at the harbour every Friday.");
  BKRunResult plain = run({"diff", "News/Harbour"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // Through a pipe: no colour.
  EXPECT_EQ(plain.out,
            "--- BookMark\\News\\Harbour (previous)\n+++ BookMark\\News\\Harbour (latest)\n"
            "@@ -1,3 +1,3 @@\n Harbour notes\n-Boats are checked at the harbour every Tuesday.\n"
            "+Boats are checked at the harbour every Friday.\n"
            " The ferry to the north island leaves from the second pier every morning, weather "
            "permitting, and returns before dark.\n");

  BKRunResult json = run({"diff", "News/Harbour", "--json"});
  EXPECT_EQ(json.status, 0);
  const nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["item"], "BookMark\\News\\Harbour");
  EXPECT_EQ(doc["url"], "http://127.0.0.1:" + std::to_string(server.Port()) + "/h");
  EXPECT_EQ(doc["removed"], nlohmann::json({"Boats are checked at the harbour every Tuesday."}));
  EXPECT_EQ(doc["added"], nlohmann::json({"Boats are checked at the harbour every Friday."}));
  EXPECT_EQ(doc["hunks"][0]["oldStart"], 1);
  EXPECT_EQ(json.out.find("secret"), std::string::npos);
  // The texts are in the cache under --home, never in Data/.
  EXPECT_TRUE(std::filesystem::is_directory(home.Dir() + "/cache"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.DataDir())) {
    EXPECT_NE(entry.path().extension(), ".gz") << entry.path();
  }

  EXPECT_EQ(run({"diff"}).status, 2);
  EXPECT_EQ(run({"diff", "News/Nothing"}).status, 1);
}

}  // namespace
