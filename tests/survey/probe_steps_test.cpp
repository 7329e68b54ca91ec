// The steps of one probe against a scripted I/O: no sockets, every answer
// as the engine would hand it over.

#include <gtest/gtest.h>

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
  for (const Row& row : rows) {
    BKFakeProbeIo io(Modern());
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
