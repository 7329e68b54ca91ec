#include "survey/page_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "survey/page_noise.h"
#include "survey/page_text_verdict.h"
#include "survey/time_mask.h"

namespace {

// A small article page with every kind of noise a server puts in, each at a
// placeholder; Page() fills them with the defaults unless told otherwise.
constexpr const char* kTemplate = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{TITLE}</title>
<script nonce="{NONCE}">var csrf = "{TOKEN}";</script>
<style>p { color: #333 }</style></head>
<body class="single has-sidebar comments-open">
<header class="site-header"><a href="/?sid={SID}">Home</a> <span>{CLOCK}</span></header>
<nav><a href="/archive?v={CACHE}">Archive</a></nav>
<div>Visitors today: {VISITORS}</div>
<main>
<article>
<h1>Tides at the old harbour</h1>
<p class="byline">Updated {RELATIVE}</p>
<p>Served at {SERVED}</p>
<p>The tide tables for the old harbour list {NUMBER} high waters in March, and the pier
   keeps its <b>old</b> iron rings for the boats that still come in.</p>
{PARAGRAPH}
<form action="/comment?sid={SID}"><input type="hidden" name="csrf" value="{TOKEN}">
<textarea>{TOKEN}</textarea></form>
<div class="adSlot">{AD}</div>
<aside>See also the lighthouse.</aside>
<section class="related-posts"><h2>More reading</h2><ul>{RELATED}</ul></section>
<template><p>{TOKEN}</p></template><!-- built {SERVED} -->
</article>
</main>
<footer>Page built {SERVED} by node {SID}</footer>
</body></html>)";

std::string Page(std::map<std::string, std::string> values = {}) {
  const std::map<std::string, std::string> defaults = {
      {"TITLE", "Harbour notes"},
      {"NONCE", "r4nd0m"},
      {"TOKEN", "c5f1a9"},
      {"SID", "s-1001"},
      {"CLOCK", "2024-05-14 10:32"},
      {"CACHE", "1715679120"},
      {"VISITORS", "1,204"},
      {"RELATIVE", "2 hours ago"},
      {"SERVED", "10:32:05"},
      {"NUMBER", "42"},
      {"PARAGRAPH", "<p>Fishing boats leave before dawn and return with the evening tide.</p>"},
      {"AD", "Boots, half price"},
      {"RELATED", "<li>Nets</li><li>Ropes</li><li>Gulls</li>"},
  };
  for (const auto& [key, value] : defaults) values.emplace(key, value);
  std::string page = kTemplate;
  for (const auto& [key, value] : values) {
    const std::string mark = "{" + key + "}";
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at)) {
      page.replace(at, mark.size(), value);
      at += value.size();
    }
  }
  return page;
}

BKPageText Read(const std::string& body, const char* type = "text/html; charset=utf-8") {
  return BKReadPageText(body, type);
}

TEST(PageTextTest, FingerprintIsVersionAndSha256OfTheVisibleText) {
  const BKPageText page = Read(Page());
  ASSERT_EQ(page.m_status, BKPageTextStatus::text);
  ASSERT_EQ(page.m_strFingerprint.size(), 2u + 64u);
  EXPECT_EQ(page.m_strFingerprint.substr(0, 2), "1:");
  EXPECT_EQ(page.m_strFingerprint.find_first_not_of("0123456789abcdef", 2), std::string::npos);
  EXPECT_EQ(page.m_strText,
            "Harbour notes\n"
            "Tides at the old harbour\n"
            "Updated [time]\n"
            "Served at [time]\n"
            "The tide tables for the old harbour list 42 high waters in March, and the pier "
            "keeps its old iron rings for the boats that still come in.\n"
            "Fishing boats leave before dawn and return with the evening tide.\n");
}

TEST(PageTextTest, NoiseKeepsTheFingerprintAndEditsChangeIt) {
  const std::string base = Read(Page()).m_strFingerprint;
  struct Case {
    const char* what;
    std::map<std::string, std::string> values;
    bool changes;
  };
  const Case cases[] = {
      {"rotated CSRF token in an attribute and a form field", {{"TOKEN", "77ab0e"}}, false},
      {"script nonce", {{"NONCE", "x9y8z7"}}, false},
      {"cache-busting query in a link", {{"CACHE", "1715679999"}}, false},
      {"session id in links", {{"SID", "s-2002"}}, false},
      {"clock line in the page header", {{"CLOCK", "2024-05-14 10:33"}}, false},
      {"clock line in the content", {{"SERVED", "11:02:59"}}, false},
      {"updated 2 hours ago", {{"RELATIVE", "3 hours ago"}}, false},
      {"updated, in Japanese", {{"RELATIVE", "14分前"}}, false},
      {"rotating ad block", {{"AD", "Tea, two for one"}}, false},
      {"reordered related block",
       {{"RELATED", "<li>Gulls</li><li>Nets</li><li>Ropes</li>"}},
       false},
      {"counter outside the main content", {{"VISITORS", "1,377"}}, false},
      {"a word",
       {{"PARAGRAPH", "<p>Fishing boats leave after dawn and return with the evening tide.</p>"}},
       true},
      {"a paragraph taken out", {{"PARAGRAPH", ""}}, true},
      {"a paragraph added",
       {{"PARAGRAPH",
         "<p>Fishing boats leave before dawn and return with the evening tide.</p>"
         "<p>The harbour master retires in June.</p>"}},
       true},
      {"the title", {{"TITLE", "Harbour notes, revised"}}, true},
      {"a number", {{"NUMBER", "43"}}, true},
  };
  for (const Case& c : cases) {
    const BKPageText page = Read(Page(c.values));
    ASSERT_EQ(page.m_status, BKPageTextStatus::text) << c.what;
    EXPECT_EQ(page.m_strFingerprint != base, c.changes) << c.what << "\n" << page.m_strText;
  }
}

TEST(PageTextTest, HeaderCharsetWinsOverMetaAndUndeclaredPagesAreDetected) {
  const std::string text =
      "港の潮見表は三月に四十二回の満潮を記している。古い桟橋には今も鉄の輪が残り、"
      "夜明け前に漁船が出て、夕方の潮で戻ってくる。灯台守の記録は百年続いている。";
  const std::string utf8 =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=gb2312\"><title>潮</title></head><body><p>" +
      text + "</p></body></html>";
  // The same page in CP932, declared or not.
  const std::string sjisText =
      "\x8d\x60\x82\xcc\x92\xaa\x8c\xa9\x95\x5c\x82\xcd\x8e\x4f\x8c\x8e\x82\xc9\x8e\x6c\x8f\x5c"
      "\x93\xf1\x89\xf1\x82\xcc\x96\x9e\x92\xaa\x82\xf0\x8b\x4c\x82\xb5\x82\xc4\x82\xa2\x82\xe9"
      "\x81\x42";
  const std::string sjisLine = "港の潮見表は三月に四十二回の満潮を記している。";
  auto sjisPage = [&](const std::string& meta) {
    std::string body = "<html><head>" + meta + "<title>x</title></head><body>";
    for (int i = 0; i < 4; ++i) body += "<p>" + sjisText + "</p>";
    return body + "</body></html>";
  };
  // Bytes that CP932 would also read, as other characters.
  std::string koi8Page = "<html><head><meta charset=KOI8-R></head><body>";
  for (int i = 0; i < 20; ++i) koi8Page += "<p>\xf0\xd2\xc9\xd7\xc5\xd4 \xcd\xc9\xd2</p>";
  koi8Page += "</body></html>";
  struct Case {
    const char* what;
    std::string body;
    const char* type;
    std::string expected;
  };
  const Case cases[] = {
      {"header utf-8, meta gb2312", utf8, "text/html; charset=UTF-8", text},
      {"no header charset, meta gb2312, bytes valid UTF-8", utf8, "text/html", text},
      {"header Shift_JIS", sjisPage(""), "text/html; charset=\"Shift_JIS\"", sjisLine},
      {"header Shift_JIS, meta EUC-JP", sjisPage("<meta charset=euc-jp>"),
       "text/html; charset=Shift_JIS", sjisLine},
      {"meta KOI8-R", koi8Page, "text/html", "Привет мир"},
      {"nothing declared", sjisPage(""), "", sjisLine},
  };
  for (const Case& c : cases) {
    const BKPageText page = Read(c.body, c.type);
    EXPECT_EQ(page.m_status, BKPageTextStatus::text) << c.what;
    EXPECT_NE(page.m_strText.find(c.expected), std::string::npos) << c.what << "\n"
                                                                  << page.m_strText;
  }
}

TEST(PageTextTest, EntitiesAreDecodedAndWhiteSpaceCollapsed) {
  const std::string body =
      "<html><head><title> A &amp; B </title></head><body><p>caf&eacute; &lt;b&gt; "
      "&#x3042;&#12354;&nbsp;&nbsp; x\n\t y&#8203;z</p><pre>one\n  two</pre>"
      "<table><tr><td>1</td><td>2</td></tr></table><p>" +
      std::string(120, 'w') + "</p></body></html>";
  const BKPageText page = Read(body);
  EXPECT_EQ(page.m_strText,
            "A & B\ncafé <b> ああ x yz\none\ntwo\n1 2\n" + std::string(120, 'w') + "\n");
}

TEST(PageTextTest, PagesWithoutUsableTextKeepTheByteHash) {
  const std::string filler = "<p>" + std::string(200, 'a') + "</p>";
  struct Case {
    const char* what;
    std::string body;
    const char* type;
    BKPageTextStatus status;
  };
  const Case cases[] = {
      {"script-built page",
       "<html><head><title>App</title><script>" + std::string(5000, 'x') +
           "</script></head><body><div id=app>Loading…</div></body></html>",
       "text/html", BKPageTextStatus::littleText},
      {"JSON", "{\"html\": \"<html><body>" + filler + "</body></html>\"}", "application/json",
       BKPageTextStatus::notHtml},
      {"plain text", filler, "text/plain", BKPageTextStatus::notHtml},
      {"no type, not markup", std::string(300, 'a'), "", BKPageTextStatus::notHtml},
      {"no type, HTML", "<!doctype html><title>t</title>" + filler, "", BKPageTextStatus::text},
      {"XHTML", "<html><body>" + filler + "</body></html>", "application/xhtml+xml",
       BKPageTextStatus::text},
      {"an empty main does not hide the page",
       "<html><body><main></main>" + filler + "</body></html>", "text/html",
       BKPageTextStatus::text},
  };
  for (const Case& c : cases) {
    const BKPageText page = Read(c.body, c.type);
    EXPECT_EQ(page.m_status, c.status) << c.what;
    EXPECT_EQ(page.m_strFingerprint.empty(), c.status != BKPageTextStatus::text) << c.what;
  }
}

TEST(PageTextTest, DeepNestingNeitherCutsTheTextShortNorBreaksTheReader) {
  const std::string paragraph = "<p>" + std::string(150, 'z') + "</p>";
  // Unclosed inline tags nest deeper than the parser's default limit of 256.
  std::string unclosed = "<html><body>";
  for (int i = 0; i < 400; ++i) unclosed += "<font size=2>x ";
  const BKPageText page = Read(unclosed + paragraph + "</body></html>");
  EXPECT_NE(page.m_strText.find(std::string(150, 'z')), std::string::npos);

  std::string hostile = "<html><body>";
  for (int i = 0; i < 50000; ++i) hostile += "<div>";
  const BKPageText deep = Read(hostile + "deep" + paragraph);
  EXPECT_NE(deep.m_status, BKPageTextStatus::notHtml);
}

TEST(PageTextTest, ClassAndIdWordsNameNoiseAsWholeWords) {
  struct Case {
    const char* value;
    BKNoiseKind kind;
  };
  const Case cases[] = {
      {"ad", BKNoiseKind::changing},
      {"ad-slot top", BKNoiseKind::changing},
      {"adSlot", BKNoiseKind::changing},
      {"sidebar_ads", BKNoiseKind::changing},
      {"related-posts", BKNoiseKind::changing},
      {"commentList", BKNoiseKind::changing},
      {"cookie-banner", BKNoiseKind::changing},
      {"newsletter", BKNoiseKind::changing},
      {"site-header ad", BKNoiseKind::changing},
      {"site-header", BKNoiseKind::chrome},
      {"mainNav", BKNoiseKind::chrome},
      {"head", BKNoiseKind::none},
      {"download", BKNoiseKind::none},
      {"shadow loaded", BKNoiseKind::none},
      {"subheader", BKNoiseKind::none},
      {"headline", BKNoiseKind::none},
      {"ranking-box", BKNoiseKind::changing},
      {"", BKNoiseKind::none},
  };
  for (const Case& c : cases) EXPECT_EQ(BKNoiseKindOf(c.value), c.kind) << c.value;

  // Ids made from headings name no block kind, save by their first word.
  const Case ids[] = {
      {"buffer-related-functions", BKNoiseKind::none},
      {"the-request-header-fields", BKNoiseKind::none},
      {"related-posts-list", BKNoiseKind::changing},
      {"comments", BKNoiseKind::changing},
      {"sidebar_ads", BKNoiseKind::changing},
      {"site-header", BKNoiseKind::chrome},
  };
  for (const Case& c : ids) EXPECT_EQ(BKNoiseKindOfId(c.value), c.kind) << c.value;
}

TEST(PageTextTest, DatesAndTimesAreMaskedInEnglishAndJapanese) {
  struct Case {
    const char* text;
    const char* masked;
  };
  const Case cases[] = {
      {"on 2024-05-14 10:32 we", "on [time] we"},
      {"2024-05-14T10:32:05+09:00", "[time]"},
      {"May 14, 2024", "[time]"},
      {"Tuesday, May 14th, 2024", "[time]"},
      {"14 May 2024", "[time]"},
      {"14/05/2024 at 10:32 pm", "[time] at [time]"},
      {"2024年5月14日（火） 10時32分", "[time] [time]"},
      {"５月１４日", "[time]"},
      {"5/14(火) 10:32 更新", "[time] [time] 更新"},
      {"updated 2 hours ago", "updated [time]"},
      {"an hour ago, just now", "[time], [time]"},
      {"14分前 / 3日前 / たった今", "[time] / [time] / [time]"},
      // Numbers that are not times stay.
      {"version 3.11.2 of 2024", "version 3.11.2 of 2024"},
      {"May we help? 16:9 screens, 42 boats", "May we help? 16:9 screens, 42 boats"},
      {"March 2024 issue, 3 hours long", "March 2024 issue, 3 hours long"},
  };
  for (const Case& c : cases) EXPECT_EQ(BKMaskTimes(c.text), c.masked) << c.text;
}

TEST(PageTextVerdictTest, OnlyAStoredFingerprintOfTheSameVersionReportsAChange) {
  BKPageText text;
  text.m_status = BKPageTextStatus::text;
  text.m_strFingerprint = "1:" + std::string(64, 'b');
  BKPageText little;
  little.m_status = BKPageTextStatus::littleText;
  const std::string a = "1:" + std::string(64, 'a');
  struct Case {
    const char* what;
    BKBodyValidators stored;
    std::string etag;
    const BKPageText* page;
    bool changed;
    std::string keptText;
  };
  const Case cases[] = {
      {"first text only records, though the bytes changed",
       {"", "h0", ""},
       "",
       &text,
       false,
       text.m_strFingerprint},
      {"same text, other bytes",
       {"", "h0", text.m_strFingerprint},
       "",
       &text,
       false,
       text.m_strFingerprint},
      {"other text", {"", "h1", a}, "", &text, true, text.m_strFingerprint},
      {"other version only records",
       {"", "h1", "0:" + std::string(64, 'a')},
       "",
       &text,
       false,
       text.m_strFingerprint},
      {"other ETag, same text",
       {"\"1\"", "h0", text.m_strFingerprint},
       "\"2\"",
       &text,
       false,
       text.m_strFingerprint},
      {"little text: the byte hash decides and the text is dropped",
       {"", "h0", a},
       "",
       &little,
       true,
       ""},
      {"little text with an ETag: the ETag decides",
       {"\"1\"", "h1", a},
       "\"2\"",
       &little,
       true,
       ""},
      {"texts not compared: the byte hash decides", {"", "h1", a}, "", nullptr, false, ""},
  };
  for (const Case& c : cases) {
    const BKBodyVerdict verdict = BKJudgeBody(c.stored, c.etag, "h1", c.page);
    EXPECT_EQ(verdict.m_bChanged, c.changed) << c.what;
    EXPECT_EQ(verdict.m_store.m_strText, c.keptText) << c.what;
    EXPECT_EQ(verdict.m_store.m_strHash, "h1") << c.what;
    EXPECT_EQ(verdict.m_store.m_strETag, c.etag.empty() ? c.stored.m_strETag : c.etag) << c.what;
  }
  EXPECT_TRUE(BKETagUnchanged("\"1\"", "\"1\""));
  EXPECT_FALSE(BKETagUnchanged("\"1\"", "W/\"1\""));
  EXPECT_FALSE(BKETagUnchanged("", ""));
}

}  // namespace
