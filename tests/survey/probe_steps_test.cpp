// The steps of one probe against a scripted I/O: no sockets, every answer
// as the engine would hand it over.

#include <gtest/gtest.h>

#include <cstring>

#include "survey/fake_probe_io.h"

namespace {

using Method = BKProbeMethod;
const std::string kUrl = "http://example.test/page";
const std::string kDate = "Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT";

BKSurveyOptions Modern() {
  BKSurveyOptions options;
  options.SetModern();
  return options;
}

TEST(ProbeStepsTest, RedirectIsFollowedWithAGetWhoseBodyStaysUnread) {
  BKFakeProbeIo io;
  io.Answer(Method::head, kUrl,
            BKFakeProbeIo::Status(302, {"Location: http://example.test/moved"}));
  io.Answer(Method::getNoBody, "http://example.test/moved", BKFakeProbeIo::Status(200, {kDate}));

  const BKProbeResult result = io.Probe(kUrl);

  EXPECT_TRUE(result.m_bOk);
  EXPECT_EQ(result.m_strText, "Wed, 15 Nov 1995 06:25:24 GMT");
  ASSERT_EQ(io.m_vecSent.size(), 2u);
  EXPECT_EQ(io.m_vecSent[1].m_method, Method::getNoBody);
  EXPECT_EQ(io.m_vecSent[1].m_strUrl, "http://example.test/moved");
}

TEST(ProbeStepsTest, UnauthorizedAsksOnceAndResendsWithTheServersScheme) {
  const auto challenge = BKFakeProbeIo::Status(401, {"WWW-Authenticate: Digest realm=\"r\""});
  struct Row {
    bool given;
    bool ok;
    size_t sent;
  };
  for (const Row& row : {Row{true, true, 2}, Row{false, false, 1}}) {
    BKFakeProbeIo io;
    if (row.given) io.m_given.emplace("user", "s3cret");
    io.Answer(Method::head, "http://example.test/private", challenge);
    io.Answer(Method::head, "http://example.test/private", BKFakeProbeIo::Status(200, {kDate}));

    const BKProbeResult result = io.Probe("http://user:old@example.test/private");

    EXPECT_EQ(result.m_bOk, row.ok) << result.m_strText;
    if (!row.ok) {
      EXPECT_EQ(result.m_strText, "アクセスが拒否されました。パスワードが違います");
    }
    // The prompt never shows the URL's password.
    EXPECT_EQ(io.m_vecAsked, std::vector<std::string>{"http://example.test/private"});
    ASSERT_EQ(io.m_vecSent.size(), row.sent);
    EXPECT_EQ(io.m_vecSent[0].m_strUser, "");
    if (row.given) {
      EXPECT_EQ(io.m_vecSent[1].m_strUser, "user");
      EXPECT_EQ(io.m_vecSent[1].m_nAuthScheme, static_cast<long>(CURLAUTH_DIGEST));
    }
  }
}

TEST(ProbeStepsTest, RetryAfterWaitsAsAskedAndAsksOnceMore) {
  struct Row {
    BKSurveyOptions options;
    std::string retryAfter;
    std::vector<long> delays;
    bool ok;
  };
  const Row rows[] = {
      {Modern(), "Retry-After: 100", {100000}, true},
      {Modern(), "Retry-After: soon", {}, false},  // no wait it can read: the 429 stands
      {BKSurveyOptions{}, "Retry-After: 100", {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.retryAfter);
    BKFakeProbeIo io(row.options);
    io.Answer(Method::head, kUrl, BKFakeProbeIo::Status(429, {row.retryAfter}));
    io.Answer(Method::head, kUrl, BKFakeProbeIo::Status(200, {kDate}));

    const BKProbeResult result = io.Probe(kUrl);

    EXPECT_EQ(result.m_bOk, row.ok) << result.m_strText;
    EXPECT_EQ(io.m_vecDelays, row.delays);
    EXPECT_EQ(io.m_vecSent.size(), row.ok ? 2u : 1u);
  }
}

TEST(ProbeStepsTest, HeadRefusedFallsBackToGet) {
  BKFakeProbeIo io(Modern());
  io.Answer(Method::head, kUrl, BKFakeProbeIo::Status(405));
  io.Answer(Method::getNoBody, kUrl, BKFakeProbeIo::Status(200, {kDate}));

  EXPECT_TRUE(io.Probe(kUrl).m_bOk);
  ASSERT_EQ(io.m_vecSent.size(), 2u);
  EXPECT_EQ(io.m_vecSent[1].m_method, Method::getNoBody);
}

TEST(ProbeStepsTest, WithoutADateTheETagOrTheBodyHashStandsIn) {
  struct Row {
    std::vector<std::string> headers;
    BKProbeAnswer hashGet;
    BKValidatorKind kind;
    std::string value;
    size_t sent;
  };
  BKProbeAnswer hashed = BKFakeProbeIo::Status(200);
  hashed.m_strBodyHash = "abc";
  BKProbeAnswer cut = hashed;  // the body went past the limit: the transfer was cut
  cut.m_rc = CURLE_WRITE_ERROR;
  cut.m_bBodyCut = true;
  const Row rows[] = {
      {{"ETag: \"v1\""}, {}, BKValidatorKind::etag, "\"v1\"", 1},
      {{"Last-Modified: someday"}, hashed, BKValidatorKind::bodyHash, "abc", 2},
      {{}, cut, BKValidatorKind::bodyHash, "abc", 2},
  };
  // The bytes, as without CompareText.
  BKSurveyOptions options = Modern();
  options.m_bCompareText = false;
  for (const Row& row : rows) {
    BKFakeProbeIo io(options);
    io.Answer(Method::head, kUrl, BKFakeProbeIo::Status(200, row.headers));
    io.Answer(Method::getIntoHash, kUrl, row.hashGet);

    const BKProbeResult result = io.Probe(kUrl);

    EXPECT_TRUE(result.m_bOk);
    EXPECT_TRUE(result.m_bValidator);
    EXPECT_EQ(result.m_validator.m_kind, row.kind);
    EXPECT_EQ(result.m_validator.m_strValue, row.value);
    EXPECT_EQ(io.m_vecSent.size(), row.sent);
  }
}

// A page of the test's own with enough text to be compared.
BKProbeAnswer HtmlPage(const std::vector<std::string>& headers, const std::string& sentence) {
  BKProbeAnswer page = BKFakeProbeIo::Status(200, headers);
  page.m_strHeaders += "Content-Type: text/html; charset=utf-8\r\n";
  page.m_strBody =
      "<html><head><title>Notes</title></head><body><p>" + sentence +
      "</p><p>The second paragraph says enough to make this a page of real text "
      "that a reader would read, and a third sentence for good measure.</p></body></html>";
  page.m_strBodyHash = "bytes-" + sentence;
  return page;
}

TEST(ProbeStepsTest, ComparingTextsOnlyAnUnchangedETagSparesTheBody) {
  struct Row {
    const char* what;
    std::vector<std::string> headers;  // of the HEAD
    std::string knownETag;
    bool fetched;
    std::string etag;  // the one the result carries
  };
  const Row rows[] = {
      {"the stored ETag", {"ETag: \"v1\""}, "\"v1\"", false, ""},
      {"another ETag", {"ETag: \"v2\""}, "\"v1\"", true, "\"v2\""},
      {"an ETag never stored", {"ETag: \"v2\""}, "", true, "\"v2\""},
      {"no ETag", {}, "\"v1\"", true, ""},
  };
  for (const Row& row : rows) {
    BKFakeProbeIo io(Modern());
    io.Answer(Method::head, kUrl, BKFakeProbeIo::Status(200, row.headers));
    io.Answer(Method::getIntoHash, kUrl, HtmlPage(row.headers, "A sentence of the page."));

    const BKProbeResult result = io.Probe(kUrl, {row.knownETag, {}});

    EXPECT_TRUE(result.m_bOk) << row.what;
    ASSERT_EQ(io.m_vecSent.size(), row.fetched ? 2u : 1u) << row.what;
    EXPECT_EQ(result.m_bBody, row.fetched) << row.what;
    if (!row.fetched) {
      // Judged as before: the same ETag, unchanged.
      EXPECT_TRUE(result.m_bValidator);
      EXPECT_EQ(result.m_validator.m_strValue, row.knownETag);
      continue;
    }
    EXPECT_TRUE(io.m_vecSent[1].m_bKeepBody) << row.what;
    EXPECT_EQ(result.m_strETag, row.etag) << row.what;
    EXPECT_EQ(result.m_strBodyHash, "bytes-A sentence of the page.") << row.what;
    ASSERT_TRUE(result.m_page) << row.what;
    EXPECT_EQ(result.m_page->m_status, BKPageTextStatus::text) << row.what;
    EXPECT_NE(result.m_page->m_strText.find("A sentence of the page."), std::string::npos);
  }
}

TEST(ProbeStepsTest, KeepTextFetchesADatedPageOnlyWhenItsDateMovedOn) {
  BKDateTime stored;  // the date kDate names, in Japan time
  ASSERT_TRUE(ParseServerTime("Wed, 15 Nov 1995 06:25:24 GMT", stored));
  BKDateTime earlier = stored;
  earlier.wYear = 1990;
  struct Row {
    const char* what;
    bool keepText;
    BKDateTime known;
    bool fetched;
  };
  const Row rows[] = {
      {"moved on", true, earlier, true},
      {"the same date", true, stored, false},
      {"no date stored yet", true, {}, false},
      {"KeepText off", false, earlier, false},
  };
  for (const Row& row : rows) {
    BKSurveyOptions options;
    options.m_bKeepText = row.keepText;
    BKFakeProbeIo io(options);
    io.Answer(Method::head, kUrl, BKFakeProbeIo::Status(200, {kDate}));
    io.Answer(Method::getIntoHash, kUrl, HtmlPage({kDate}, "A sentence of the page."));

    const BKProbeResult result = io.Probe(kUrl, {"", row.known});

    // The date decides as always; the text only comes along.
    EXPECT_TRUE(result.m_bOk) << row.what;
    EXPECT_EQ(result.m_strText, kDate.substr(strlen("Last-Modified: "))) << row.what;
    EXPECT_FALSE(result.m_bBody || result.m_bValidator) << row.what;
    EXPECT_EQ(io.m_vecSent.size(), row.fetched ? 2u : 1u) << row.what;
    EXPECT_EQ(result.m_page.has_value(), row.fetched) << row.what;
  }
  // A GET that fails leaves the date, without text.
  BKSurveyOptions options;
  options.m_bKeepText = true;
  BKFakeProbeIo io(options);
  io.Answer(Method::head, kUrl, BKFakeProbeIo::Status(200, {kDate}));
  io.Answer(Method::getIntoHash, kUrl, BKFakeProbeIo::Status(500));
  const BKProbeResult result = io.Probe(kUrl, {"", earlier});
  EXPECT_TRUE(result.m_bOk);
  EXPECT_FALSE(result.m_page);
}

TEST(ProbeStepsTest, NoHandleAndRefusedOptionsFailBeforeTheWire) {
  struct Row {
    BKProbeAnswer::Setup setup;
    std::string text;
  };
  for (const Row& row : {Row{BKProbeAnswer::Setup::noHandle,
                             std::string("HttpConnectionが取得できませんでした。\nReason =") +
                                 curl_easy_strerror(CURLE_FAILED_INIT)},
                         Row{BKProbeAnswer::Setup::notAccepted, "AddRequestHeaders Err"}}) {
    BKFakeProbeIo io;
    BKProbeAnswer answer;
    answer.m_setup = row.setup;
    io.Answer(Method::head, kUrl, answer);
    const BKProbeResult result = io.Probe(kUrl);
    EXPECT_FALSE(result.m_bOk);
    EXPECT_EQ(result.m_strText, row.text);
  }
}

}  // namespace
