// A survey that compares page texts against a loopback server: noise moves
// no date, an edited sentence does; with every option off nothing of it
// shows in the files.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "store/doc.h"
#include "support/date_time.h"
#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/recording_progress.h"
#include "support/temp_home.h"
#include "survey/log.h"
#include "survey/survey_run.h"
#include "survey/text_change.h"

namespace {

using Server = BKTestHttpServer;

// One page in the forms a server sends it: a token, a nonce and a clock that
// change on every answer, and its sentence.
std::string Page(const std::string& token, const std::string& clock, const std::string& sentence) {
  return "<!DOCTYPE html><html><head><title>Harbour notes</title>"
         "<meta name=\"csrf-token\" content=\"" +
         token +
         "\">"
         "<script nonce=\"" +
         token + "\">var t='" + token +
         "';</script></head><body>"
         "<nav><a href=\"/?s=" +
         token +
         "\">Home</a></nav><main><h1>Harbour notes</h1>"
         "<p>Updated " +
         clock + "</p><p>" + sentence +
         "</p>"
         "<p>The ferry to the north island leaves from the second pier every morning, "
         "weather permitting, and returns before dark.</p></main>"
         "<aside class=\"related\">Read also: " +
         token + "</aside></body></html>";
}

class TextSurveyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BKClearProxyEnv();
    m_server.SetHandler([this](const Server::Request& request) {
      std::lock_guard<std::mutex> lock(m_mutex);
      const std::string date = m_strDate.empty() ? "" : "Last-Modified: " + m_strDate + "\r\n";
      if (request.Line().rfind("HEAD ", 0) == 0) {
        return Server::Reply{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + date +
                             "Content-Length: 0\r\n\r\n"};
      }
      return Server::Reply{"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n" +
                           date + "Content-Length: " + std::to_string(m_strBody.size()) +
                           "\r\n\r\n" + m_strBody};
    });
    m_context.m_strLastSearch = "2020/01/01 00:00:00";
    BKItem item;
    item.m_strTitle = "Harbour";
    item.m_strURL = m_server.Url("/harbour");
    item.m_stLastUpdate = kBefore;
    ASSERT_TRUE(m_doc.WriteItem("BookMark\\Harbour", item));
  }
  void Serve(const std::string& body, const std::string& date = "") {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strBody = body;
    m_strDate = date;
  }
  BKSurveyResult Run() {
    BKRecordingProgress progress;
    return BKRunSurvey(m_doc, m_context, {"BookMark"}, progress, nullptr);
  }
  BKItem Item() {
    BKItem item;
    EXPECT_TRUE(m_doc.ReadItem("BookMark\\Harbour", item));
    return item;
  }

  const BKDateTime kBefore = BKTime(2001, 2, 3, 4, 5, 6);
  BKTempHome m_home;
  Server m_server;
  CBKDoc m_doc{m_home.DataDir()};
  BKLog m_log;
  BKSurveyContext m_context = BKMakeSurveyContext(m_log, m_home.Paths());
  std::mutex m_mutex;
  std::string m_strBody;
  std::string m_strDate;  // the Last-Modified sent; none when empty
};

const char* const kSentence = "Boats are checked at the harbour every Tuesday.";

TEST_F(TextSurveyTest, NoiseMovesNoDateAnEditedSentenceDoes) {
  m_context.m_options.SetModern();
  struct Step {
    const char* what;
    std::string body;
    bool updated;
  };
  const Step steps[] = {
      {"first: only records", Page("a1b2", "2024-05-14 10:32", kSentence), false},
      {"token, nonce, clock and aside change", Page("zz99", "3 hours ago", kSentence), false},
      {"the sentence changes",
       Page("q7q7", "May 14, 2024", "Boats are checked at the harbour every Friday."), true},
  };
  for (const Step& step : steps) {
    Serve(step.body);
    const BKSurveyResult result = Run();
    EXPECT_EQ(result.m_nErrors, 0) << step.what;
    EXPECT_EQ(result.m_nUpdated, step.updated ? 1 : 0) << step.what;
    const BKItem item = Item();
    EXPECT_EQ(item.m_stLastUpdate != kBefore, step.updated) << step.what;
    EXPECT_EQ(item.m_strValidatorText.substr(0, 2), "1:") << step.what;
    EXPECT_EQ(item.m_strValidatorHash.size(), 64u) << step.what;  // still kept
  }
  // The cache under --home holds the last two texts: the edit, and nothing of the noise.
  const BKTextChange change = BKItemTextChange(m_home.Dir() + "/cache/", m_server.Url("/harbour"));
  ASSERT_EQ(change.m_status, BKTextChangeStatus::changed);
  EXPECT_EQ(change.m_diff.m_vecRemoved,
            std::vector<std::string>{"Boats are checked at the harbour every Tuesday."});
  EXPECT_EQ(change.m_diff.m_vecAdded,
            std::vector<std::string>{"Boats are checked at the harbour every Friday."});
}

TEST_F(TextSurveyTest, SwitchingTheComparisonOnOrOffDatesNothing) {
  m_context.m_options.m_bChangeWithoutDate = true;
  Serve(Page("a1b2", "2024-05-14 10:32", kSentence));
  Run();  // the bytes alone: the hash recorded
  EXPECT_TRUE(Item().m_strValidatorText.empty());

  m_context.m_options.m_bCompareText = true;
  Serve(Page("zz99", "2024-05-15 11:00", kSentence));
  EXPECT_EQ(Run().m_nUpdated, 0);  // other bytes, but no text stored yet: only records
  const BKItem on = Item();
  EXPECT_FALSE(on.m_strValidatorText.empty());

  m_context.m_options.m_bCompareText = false;
  EXPECT_EQ(Run().m_nUpdated, 0);  // the hash the text comparison kept
  EXPECT_EQ(Item().m_stLastUpdate, kBefore);
  EXPECT_EQ(Item().m_strValidatorText, on.m_strValidatorText);  // left for later
}

TEST_F(TextSurveyTest, KeepTextKeepsTheTextOfADatedPageFoundUpdated) {
  m_context.m_options.m_bKeepText = true;
  const std::string cache = m_home.Dir() + "/cache/";
  const std::string url = m_server.Url("/harbour");
  Serve(Page("a1", "today", kSentence), "Tue, 14 May 2024 01:00:00 GMT");
  Run();
  Serve(Page("b2", "today", kSentence), "Tue, 14 May 2024 01:00:00 GMT");
  Run();  // the same date: no GET
  EXPECT_EQ(BKItemTextChange(cache, url).m_status, BKTextChangeStatus::oneText);
  Serve(Page("c3", "today", "Boats are checked at the harbour every Friday."),
        "Wed, 15 May 2024 01:00:00 GMT");
  EXPECT_EQ(Run().m_nUpdated, 1);

  const BKTextChange change = BKItemTextChange(cache, url);
  ASSERT_EQ(change.m_status, BKTextChangeStatus::changed);
  EXPECT_EQ(change.m_diff.m_vecAdded,
            std::vector<std::string>{"Boats are checked at the harbour every Friday."});
  int gets = 0;
  for (const auto& request : m_server.Requests()) gets += request.Line().rfind("GET ", 0) == 0;
  EXPECT_EQ(gets, 2);  // the first date moved on from the stored one, then the new one
  EXPECT_TRUE(Item().m_strValidatorText.empty());  // a dated page keeps no validators
}

TEST_F(TextSurveyTest, WithEveryOptionOffTheSurveyWritesWhatItAlwaysWrote) {
  Serve(Page("a1b2", "2024-05-14 10:32", kSentence));
  const BKSurveyResult result = Run();
  EXPECT_EQ(result.m_nErrors, 1);
  EXPECT_EQ(m_home.ReadFile("Data/BookMark/Harbour.url"),
            "[InternetShortcut]\r\nURL=" + m_server.Url("/harbour") +
                "\r\nLAST_UPDATE=2001/02/03 04:05:06\r\nCOMMENT=\r\n"
                "SEARCHED_STATUS=\x83T\x81[\x83o\x81[\x82\xAA"
                "HTTP1.0\x88\xC8\x8F\xE3\x82\xC9"
                "\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\r\n"
                "SEARCH_TAISYO=1\r\n");
  // Only a HEAD went out, and nothing was cached.
  for (const auto& request : m_server.Requests()) EXPECT_EQ(request.Line().substr(0, 5), "HEAD ");
  EXPECT_FALSE(std::filesystem::exists(m_home.Dir() + "/cache"));
}

}  // namespace
