/*
 * Checks how a bookmark's text becomes a request URL, how a Location header is resolved against
 * the URL that answered, and how a chain of hops ends. The first two are plain functions tested
 * from tables. BKRedirects keeps state from hop to hop, so each chain starts with an object of its
 * own: IsRedirect judges the status, MayFollow says whether a hop is left, Next yields the new URL
 * or an error text, and TooManyText words the end of a chain.
 */
#include "survey/redirect.h"

#include <gtest/gtest.h>

namespace {

TEST(RedirectTest, RequestUrlTakesHttpsOnlyWhenAllowed) {
  struct Case {
    const char* text;
    bool https;
    BKUrlCheck check;
    const char* url;
  };
  const Case cases[] = {
      {"http://127.0.0.1/a b", false, BKUrlCheck::http, "http://127.0.0.1/a%20b"},
      {"https://127.0.0.1/a", false, BKUrlCheck::notHttp, ""},
      {"https://user:pw@127.0.0.1/a b?q#f", true, BKUrlCheck::http, "https://127.0.0.1/a%20b?q"},
      {"HTTPS://127.0.0.1:8443/", true, BKUrlCheck::http, "https://127.0.0.1:8443/"},
      {"ftp://127.0.0.1/", true, BKUrlCheck::notHttp, ""},
      {"/relative", true, BKUrlCheck::notUrl, ""},
  };
  for (const Case& c : cases) {
    std::string url;
    EXPECT_EQ(BKRequestUrlFor(c.text, c.https, url), c.check) << c.text;
    if (c.check == BKUrlCheck::http) {
      EXPECT_EQ(url, c.url) << c.text;
    }
  }
}

TEST(RedirectTest, LocationIsResolvedAgainstTheUrlThatAnswered) {
  struct Case {
    const char* location;
    bool relative;
    bool https;
    BKUrlCheck check;
    const char* next;
  };
  const char* base = "http://127.0.0.1:8080/dir/page?x=1";
  const Case cases[] = {
      {"/new/page.html", false, false, BKUrlCheck::notUrl, ""},  // the classic rule
      {"/new/page.html", true, false, BKUrlCheck::http, "http://127.0.0.1:8080/new/page.html"},
      {"other b.html", true, false, BKUrlCheck::http, "http://127.0.0.1:8080/dir/other%20b.html"},
      {"../up?q=2", true, false, BKUrlCheck::http, "http://127.0.0.1:8080/up?q=2"},
      {"//127.0.0.2/x", true, false, BKUrlCheck::http, "http://127.0.0.2/x"},
      {"https://127.0.0.1/s", true, false, BKUrlCheck::notHttp, ""},
      {"https://127.0.0.1/s", true, true, BKUrlCheck::http, "https://127.0.0.1/s"},
      {"http://127.0.0.3/abs", false, false, BKUrlCheck::http, "http://127.0.0.3/abs"},
  };
  for (const Case& c : cases) {
    std::string next;
    EXPECT_EQ(BKResolveLocation(base, c.location, c.relative, c.https, next), c.check)
        << c.location;
    if (c.check == BKUrlCheck::http) {
      EXPECT_EQ(next, c.next) << c.location;
    }
  }
}

std::string Found(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\n\r\n";
}

TEST(RedirectTest, ClassicSurveyFollowsOneHopOf301To303) {
  BKRedirects hops(BKSurveyOptions{}, "http://127.0.0.1/a");
  for (long status : {301L, 302L, 303L}) EXPECT_TRUE(hops.IsRedirect(status)) << status;
  for (long status : {300L, 304L, 307L, 308L}) EXPECT_FALSE(hops.IsRedirect(status)) << status;
  std::string next, error;
  // Back to the same page is no loop here: the classic survey asks it again.
  ASSERT_TRUE(hops.Next(Found("http://127.0.0.1/a"), next, error));
  EXPECT_EQ(next, "http://127.0.0.1/a");
  // With default options the one call of Next above uses up the whole allowance.
  EXPECT_FALSE(hops.MayFollow());
  EXPECT_EQ(hops.TooManyText(302), "");  // "Error: Got status code 302" as ever
}

TEST(RedirectTest, ManyHopsEndInALoopOrTooManyText) {
  BKSurveyOptions options;
  options.m_nRedirects = 3;
  options.m_bHttps = true;
  {
    BKRedirects hops(options, "http://127.0.0.1/a");
    EXPECT_TRUE(hops.IsRedirect(307));
    EXPECT_TRUE(hops.IsRedirect(308));
    std::string next, error;
    ASSERT_TRUE(hops.Next(Found("https://127.0.0.1/b"), next, error));
    // The starting URL counts as visited, so a, b, a is a loop although only the second of three
    // allowed hops is being taken.
    ASSERT_TRUE(hops.Next(Found("http://127.0.0.1/a"), next, error) == false);
    EXPECT_EQ(error, "Error: the site redirects in a loop.");
  }
  BKRedirects hops(options, "http://127.0.0.1/0");
  std::string next, error;
  // MayFollow is asked before each hop: /0 to /1, /2 and /3 spends all three, and only then does
  // it turn false.
  for (const char* to : {"/1", "/2", "/3"}) {
    ASSERT_TRUE(hops.MayFollow());
    ASSERT_TRUE(hops.Next(Found(to), next, error)) << to;
  }
  EXPECT_FALSE(hops.MayFollow());
  EXPECT_EQ(hops.TooManyText(308), "Error: too many redirections (more than 3).");
  // A 200 is no redirect, so it gets no text even with the hops used up.
  EXPECT_EQ(hops.TooManyText(200), "");
}

TEST(RedirectTest, BadLocationsGiveTheClassicTexts) {
  struct Case {
    std::string headers;
    const char* error;
  };
  // The first row guards the header match: Content-Location contains "Location:" but must not be
  // taken for it.
  const Case cases[] = {
      {"HTTP/1.1 302 Found\r\nContent-Location: /x\r\n\r\n",
       "Error: Site redirects with no new location"},
      {Found("/relative"), "Error: the redirected URL could not be parsed."},
      {Found("https://127.0.0.1/"),
       "Error: the redirected URL does not reference a HTTP resource."},
  };
  for (const Case& c : cases) {
    BKRedirects hops(BKSurveyOptions{}, "http://127.0.0.1/a");
    std::string next, error;
    EXPECT_FALSE(hops.Next(c.headers, next, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
