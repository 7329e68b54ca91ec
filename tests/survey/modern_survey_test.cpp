// A survey run with the options for today's web: validators compared with
// what the previous survey stored, and the https items a classic run leaves.

#include <gtest/gtest.h>

#include "store/doc.h"
#include "support/date_time.h"
#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/recording_progress.h"
#include "support/temp_home.h"
#include "survey/body_hash.h"
#include "survey/log.h"
#include "survey/survey_run.h"

namespace {

using Server = BKTestHttpServer;

std::string HashOf(const std::string& body) {
  BKBodyHash hash;
  hash.Add(body.data(), body.size());
  return hash.Hex();
}

// /etag/X answers with the ETag "X"; /body/X has no date and no ETag, and X as its body.
Server::Reply Answer(const Server::Request& request) {
  const std::string line = request.Line();
  const bool head = line.rfind("HEAD ", 0) == 0;
  const size_t start = line.find(' ') + 1;
  // For "GET /etag/v1 HTTP/1.1" start is 4 and the last space is at 12, so eight characters give
  // "/etag/v1".
  const std::string path = line.substr(start, line.rfind(' ') - start);
  if (path.rfind("/etag/", 0) == 0) {
    return {Server::Response("200 OK", {"ETag: \"" + path.substr(6) + "\""})};
  }
  if (path.rfind("/body/", 0) == 0) {
    const std::string body = path.substr(6);
    // A HEAD gets no ETag or date here, so the survey has to fetch the body with GET and hash it.
    if (head) return {Server::Response("200 OK")};
    return {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
            body};
  }
  return {Server::Response("404 Not Found")};
}

// Each test stores items in a temporary document, runs a survey over the BookMark folder and reads
// the items back from the store. The context starts with the classic options; a test changes them
// before calling Run.
class ModernSurveyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BKClearProxyEnv();
    m_server.SetHandler(Answer);
    m_context.m_strLastSearch = "2020/01/01 00:00:00";
  }
  void AddItem(const std::string& title, const std::string& url, const std::string& etag,
               const std::string& hash) {
    BKItem item;
    item.m_strTitle = title;
    item.m_strURL = url;
    item.m_stLastUpdate = kBefore;
    // An old error, so that an empty status afterwards proves the survey cleared it.
    item.m_strSearchedStatus = "要求エラー";
    item.m_strValidatorETag = etag;
    item.m_strValidatorHash = hash;
    // A failure here leaves only AddItem, and the calling test goes on.
    ASSERT_TRUE(m_doc.WriteItem("BookMark\\" + title, item));
  }
  BKItem Read(const std::string& title) {
    BKItem item;
    // EXPECT, as ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(m_doc.ReadItem("BookMark\\" + title, item));
    return item;
  }
  BKSurveyResult Run() {
    BKRecordingProgress progress;
    return BKRunSurvey(m_doc, m_context, {"BookMark"}, progress, nullptr);
  }

  // Older than the last search set in SetUp, and compared exactly to see that an unchanged page
  // keeps its stored date.
  const BKDateTime kBefore = BKTime(2001, 2, 3, 4, 5, 6);
  BKTempHome m_home;
  Server m_server;
  CBKDoc m_doc{m_home.DataDir()};
  BKLog m_log;
  BKSurveyContext m_context = BKMakeSurveyContext(m_log, m_home.Paths());
};

TEST_F(ModernSurveyTest, ADifferingValidatorMarksThePageUpdatedAtTheSurveyTime) {
  m_context.m_options.SetModern();
  m_context.m_options.m_bCompareText = false;  // the ETag and the bytes alone
  struct Case {
    const char* title;
    std::string path, etag, hash;  // stored before the run
    bool updated;
    std::string etagAfter, hashAfter;
  };
  // A page counts as updated only when a stored validator differs from the new one; with none
  // stored, the new one is just recorded. The title also names the item's file, so each must be
  // unique.
  const Case cases[] = {
      {"etag first", "/etag/v1", "", "", false, "\"v1\"", ""},
      {"etag same", "/etag/v1", "\"v1\"", "", false, "\"v1\"", ""},
      {"etag changed", "/etag/v2", "\"v1\"", "", true, "\"v2\"", ""},
      {"hash first", "/body/A", "", "", false, "", HashOf("A")},
      {"hash same", "/body/A", "", HashOf("A"), false, "", HashOf("A")},
      {"hash changed", "/body/B", "", HashOf("A"), true, "", HashOf("B")},
  };
  for (const Case& c : cases) AddItem(c.title, m_server.Url(c.path), c.etag, c.hash);
  // Taken before the run, so the date given to an updated page must lie between this and the time
  // of the check.
  const BKDateTime started = BKNow();

  const BKSurveyResult result = Run();

  EXPECT_EQ(result.m_nSurveyed, 6);
  EXPECT_EQ(result.m_nErrors, 0);
  EXPECT_EQ(result.m_nUpdated, 2);
  ASSERT_EQ(result.m_vecUpdated.size(), 2u);
  for (const Case& c : cases) {
    const BKItem item = Read(c.title);
    EXPECT_EQ(item.m_strSearchedStatus, "") << c.title;
    EXPECT_EQ(item.m_strValidatorETag, c.etagAfter) << c.title;
    EXPECT_EQ(item.m_strValidatorHash, c.hashAfter) << c.title;
    if (c.updated) {
      EXPECT_TRUE(IsAtOrAfter(item.m_stLastUpdate, started)) << c.title;
      EXPECT_TRUE(IsAtOrAfter(BKNow(), item.m_stLastUpdate)) << c.title;
    } else {
      EXPECT_EQ(item.m_stLastUpdate, kBefore) << c.title;
    }
  }
  // The validators follow the six known lines in the file.
  const std::string file = m_home.ReadFile("Data/BookMark/etag changed.url");
  EXPECT_NE(file.find("SEARCH_TAISYO=1\r\nVALIDATOR_ETAG=\"v2\"\r\n"), std::string::npos) << file;
}

TEST_F(ModernSurveyTest, HttpsItemsLeftByTheClassicSurveyAreCounted) {
  // The classic survey rejects these by the form of the URL, so no server is needed at port 1. The
  // upper-case one checks that the scheme is matched without regard to case.
  AddItem("secure", "https://127.0.0.1:1/a", "", "");
  AddItem("secure too", "HTTPS://127.0.0.1:1/b", "", "");
  AddItem("file", "file:///etc/hosts", "", "");
  AddItem("plain", m_server.Url("/etag/v1"), "", "");
  EXPECT_EQ(Run().m_nHttpsSkipped, 2);
  EXPECT_EQ(Read("secure").m_strSearchedStatus, "Error:のURLの形式が不正です");
  EXPECT_EQ(Read("plain").m_strSearchedStatus, "サーバーがHTTP1.0以上に対応していません");

  m_context.m_options.m_bHttps = true;
  // Only the count is checked: with https on, the items no longer count as skipped, whatever comes
  // of the connection to port 1.
  EXPECT_EQ(Run().m_nHttpsSkipped, 0);
}

}  // namespace
