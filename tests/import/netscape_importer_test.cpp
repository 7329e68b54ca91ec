#include "import/netscape_importer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/message.h"
#include "store/doc.h"
#include "store/file_error.h"
#include "store/item.h"
#include "store/item_file.h"
#include "store/text_file.h"
#include "support/message_recorder.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

using namespace std::string_literals;

namespace {

using Kind = BKNetscapeImporter::LineKind;

// Everything below dir as "a/b/" for folders and "a/b/c.url=URL" for items,
// with " // COMMENT" where an item has one.
std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_directory()) {
      out.insert(rel + "/");
    } else {
      BKItem item;
      EXPECT_TRUE(item.Read(e.path().string())) << rel;
      out.insert(rel + "=" + item.m_strURL +
                 (item.m_strComment.empty() ? "" : " // " + item.m_strComment));
    }
  }
  return out;
}

std::string Described(BKFileCause cause, const std::string& path) {
  BKFileError error;
  error.m_cause = cause;
  error.m_strFileName = path;
  return error.Description();
}

// An importer into Data/BookMark/Dest, which the command would have created.
class NetscapeImport : public ::testing::Test {
 protected:
  NetscapeImport() { m_home.MakeDir("Data/BookMark/Dest"); }

  bool Import(const std::string& bytes) {
    m_home.WriteFile("bookmarks.html", bytes);
    BKNetscapeImporter importer("BookMark\\Dest", m_doc);
    return importer.Import(m_home.Dir() + "/bookmarks.html");
  }
  std::set<std::string> Result() const { return Tree(m_home.BookMark() + "/Dest"); }

  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST(BookmarkLine, ClassifiesRealLines) {
  struct Row {
    std::string line;
    Kind kind;
    std::string rest;  // what the line holds afterwards
  };
  const Row rows[] = {
      {"<!DOCTYPE NETSCAPE-Bookmark-file-1>", Kind::Other, "<!DOCTYPE NETSCAPE-Bookmark-file-1>"},
      {"<TITLE>Bookmarks</TITLE>", Kind::Other, "<TITLE>Bookmarks</TITLE>"},
      {"\t<Title>Bookmarks</Title>", Kind::Other, "<Title>Bookmarks</Title>"},
      {"<H1>Bookmarks Menu</H1>", Kind::Heading, "<H1>Bookmarks Menu</H1>"},
      {"    <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\">News</H3>", Kind::Heading,
       "<H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\">News</H3>"},
      {"\t<dt><h3 folded>Favorites</h3>", Kind::Heading, "<h3 folded>Favorites</h3>"},
      {"<H6>x</H6>", Kind::Heading, "<H6>x</H6>"},
      // Tags the reader does not know are passed over.
      {"<HTML>", Kind::Other, "<HTML>"},
      {"\t<HEAD>", Kind::Other, "<HEAD>"},
      {"<H7>x</H7>", Kind::Other, "<H7>x</H7>"},
      {"</h3>", Kind::Other, "</h3>"},
      {"<p>", Kind::Other, "<p>"},
      {"<DL><p>", Kind::ListOpen, "<DL><p>"},
      {"\t\t</DL><p>", Kind::ListClose, "</DL><p>"},
      {"<dl><p>", Kind::ListOpen, "<dl><p>"},
      {"<DLX>", Kind::Other, "<DLX>"},
      {"<dt><A HREF=\"http://a/\">A</A>", Kind::Link, "<A HREF=\"http://a/\">A</A>"},
      {"<DT>HREF=\"http://a/\"", Kind::Link, "HREF=\"http://a/\""},
      {"\t<DT><A HREF=\"http://a/\">A</A>", Kind::Link, "<A HREF=\"http://a/\">A</A>"},
      {"<DT><a href=\"http://a/\">A</a>", Kind::Link, "<a href=\"http://a/\">A</a>"},
      {"<DT><ADDRESS>", Kind::Other, "<ADDRESS>"},
      {"<DT><DT><A HREF=\"http://a/\">", Kind::Other, "<DT><A HREF=\"http://a/\">"},
      // A description: the comment of the link before it, whatever it holds.
      {"<DD>Anything with <A HREF=\"x\"> in it", Kind::Description,
       "<DD>Anything with <A HREF=\"x\"> in it"},
      {"\t\t<dd>Note", Kind::Description, "<dd>Note"},
      {"<DDX>", Kind::Other, "<DDX>"},
      {"    <HR>", Kind::Rule, ""},
      {"<hr noshade size=\"2\">", Kind::Rule, ""},
      {"<HR >", Kind::Rule, ""},
      {"<HR>some text", Kind::Rule, "some text"},
      // A separator shares its line with the next entry in browser exports.
      {"    <HR>    <DT><A HREF=\"http://b/\" ADD_DATE=\"1\">B</A>", Kind::Link,
       "<A HREF=\"http://b/\" ADD_DATE=\"1\">B</A>"},
      {"<HR>\t<DT><H3>F</H3>", Kind::Heading, "<H3>F</H3>"},
      {"<HR></DL><p>", Kind::ListClose, "</DL><p>"},
      {"<HRX>", Kind::Other, "<HRX>"},
      {"      ", Kind::Other, ""},
      {"\t\t", Kind::Other, ""},
      {"", Kind::Other, ""},
  };
  for (const Row& row : rows) {
    std::string line = row.line;
    EXPECT_EQ(BKNetscapeImporter::ClassifyBookmarkLine(line), row.kind) << row.line;
    EXPECT_EQ(line, row.rest) << row.line;
  }

  // Many separators on one very long line are still read at once.
  std::string line;
  for (int i = 0; i < 250000; ++i) line += "<HR> ";
  line += "<DT><A HREF=\"http://c/\">C</A>";
  EXPECT_EQ(BKNetscapeImporter::ClassifyBookmarkLine(line), Kind::Link);
  EXPECT_EQ(line, "<A HREF=\"http://c/\">C</A>");
}

TEST(BookmarkLine, ReadsHeadingsAndLinks) {
  struct Heading {
    std::string line, title;
  };
  const Heading headings[] = {
      {"<H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\">News</H3>", "News"},
      {"<h3 folded>Favorites</h3>", "Favorites"},
      {"<H3 ID='a>b'>R&amp;D</H3>", "R&D"},
      {"<H3>F", "F"},  // no end tag: the rest of the line
      {"<H3></H3>", ""},
      {"<H3 ADD_DATE=\"1", ""},  // the tag never ends
  };
  for (const Heading& row : headings) {
    EXPECT_EQ(BKNetscapeImporter::ReadHeadingTitle(row.line), row.title) << row.line;
  }

  struct Link {
    std::string line;
    bool link;
    std::string url, title;
  };
  const Link links[] = {
      {"<A HREF=\"http://a/\" ADD_DATE=\"1\" LAST_VISIT=\"2\" LAST_MODIFIED=\"3\">A</A>", true,
       "http://a/", "A"},
      {"<A ADD_DATE=\"1\" href=\"http://a/\" ICON=\"data:image/png;base64,iVBO+/9h==\" "
       "Last_Modified=\"3\">A</a>",
       true, "http://a/", "A"},
      {"<a href='http://a/?x=1&amp;y=2'>Q&amp;A: &quot;x&quot;</a>", true, "http://a/?x=1&y=2",
       "Q&A: \"x\""},
      {"<A HREF=http://a/ TAGS=x>A</A>", true, "http://a/", "A"},
      {"<A HREF=\"http://a/\" TITLE=\"1 > 0\">A > B</A>", true, "http://a/", "A > B"},
      {"<A HREF=\"http://a/\">A", true, "http://a/", "A"},              // no end tag
      {"<A HREF=\"http://a/\" ADD_DATE=\"1\"", true, "http://a/", ""},  // the tag never ends
      {"<A HREF=\"http://a/>A</A>", true, "http://a/>A</A>", ""},       // no closing quote
      {"HREF=\"http://a/\">A</A>", true, "http://a/", "A"},
      {"<A HREF=\"\">empty</A>", true, "", "empty"},
      {"<A NAME=\"top\">Top</A>", false, "", ""},
  };
  for (const Link& row : links) {
    std::string url, title;
    EXPECT_EQ(BKNetscapeImporter::ReadLink(row.line, url, title), row.link) << row.line;
    if (!row.link) continue;
    EXPECT_EQ(url, row.url) << row.line;
    EXPECT_EQ(title, row.title) << row.line;
  }

  // A description is the rest of its line, references decoded.
  EXPECT_EQ(BKNetscapeImporter::ReadDescription("<DD>R&amp;D &lt;b&gt; <i>x</i>"),
            "R&D <b> <i>x</i>");
  EXPECT_EQ(BKNetscapeImporter::ReadDescription("<dd class=\"n\"> two  blanks "), " two  blanks ");
  EXPECT_EQ(BKNetscapeImporter::ReadDescription("<DD"), "");
}

TEST(BookmarkText, ChoosesTheEncoding) {
  const std::string cp932Title = "\x95\x5C\x8E\xA6";  // 表示, second byte of 表 is a backslash
  struct Row {
    std::string bytes;
    std::string text;
  };
  const Row rows[] = {
      {"\xEF\xBB\xBF<H1>表示</H1>", "<H1>表示</H1>"},
      {"<META CONTENT=\"text/html; Charset=UTF-8\">\n<H1>表示\xFF</H1>",
       "<META CONTENT=\"text/html; Charset=UTF-8\">\n<H1>表示\xEF\xBF\xBD</H1>"},
      {"<H1>表示</H1>", "<H1>表示</H1>"},
      {"<H1>" + cp932Title + "</H1>", "<H1>表示</H1>"},
      {"<META CONTENT=\"text/html; charset=Shift_JIS\">\n<H1>" + cp932Title + "</H1>",
       "<META CONTENT=\"text/html; charset=Shift_JIS\">\n<H1>表示</H1>"},
      // Only the header before the first list names the file's encoding.
      {"<DL>\n<A HREF=\"http://a/?charset=utf-8\">" + cp932Title,
       "<DL>\n<A HREF=\"http://a/?charset=utf-8\">表示"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BKNetscapeImporter::DecodeBookmarkText(row.bytes), row.text) << row.bytes;
  }
}

TEST_F(NetscapeImport, WorkedExample) {
  ASSERT_TRUE(
      Import("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
             "<TITLE>Bookmarks</TITLE>\n"
             "<H1>T</H1>\n"
             "<DL><p>\n"
             "    <DT><A HREF=\"http://u1/\">L1</A>\n"
             "    <DT><H3>F</H3>\n"
             "    <DL><p>\n"
             "        <DT><A HREF=\"http://u2/\">L2</A>\n"
             "    </DL><p>\n"
             "    <DT><A HREF=\"http://u3/\">L3</A>\n"
             "</DL><p>\n"));
  EXPECT_EQ(Result(), (std::set<std::string>{"T/", "T/L1.url=http://u1/", "T/F/",
                                             "T/F/L2.url=http://u2/", "T/L3.url=http://u3/"}));
  BKItem item;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\Dest\\T\\F\\L2", item));
  EXPECT_EQ(item.m_strTitle, "L2");
  EXPECT_EQ(item.m_bSearchTaisyo, 1);
  EXPECT_EQ(item.m_strComment, "");
  EXPECT_EQ(item.m_strSearchedStatus, "");
}

TEST_F(NetscapeImport, BrowserExports) {
  struct Row {
    const char* name;
    std::string file;
    std::set<std::string> tree;
  };
  const Row rows[] = {
      // Indented with tabs; "&amp;" in URLs and titles; "/" in titles; a
      // separator before an entry; favicons as data URLs.
      {"firefox",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
       "<!-- This is an automatically generated file.\n"
       "     It will be read and overwritten.\n"
       "     DO NOT EDIT! -->\n"
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
       "<meta http-equiv=\"Content-Security-Policy\"\n"
       "      content=\"default-src 'self'; script-src 'none'; img-src data: *; object-src "
       "'none'\"></meta>\n"
       "<TITLE>Bookmarks</TITLE>\n"
       "<H1>Bookmarks Menu</H1>\n"
       "\n"
       "<DL><p>\n"
       "\t<DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">News/Tech</H3>\n"
       "\t<DL><p>\n"
       "\t\t<DT><A HREF=\"https://www.example.jp/search?q=a&amp;lang=ja\" ADD_DATE=\"1700000000\" "
       "LAST_MODIFIED=\"1700000001\" ICON_URI=\"https://www.example.jp/favicon.ico\" "
       "ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAA\">"
       "検索 &amp; ニュース</A>\n"
       "\t\t<HR>\t\t<DT><A HREF=\"https://example.com/a/b\" ADD_DATE=\"1700000002\" "
       "TAGS=\"x,y\">R&amp;D &#8211; A/B tests</A>\n"
       "\t\t<DD>A description with &lt;b&gt;\n"
       "\t</DL><p>\n"
       "\t<HR>\n"
       "\t<DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\" PERSONAL_TOOLBAR_FOLDER=\"true\">"
       "Bookmarks Toolbar</H3>\n"
       "\t<DL><p>\n"
       "\t\t<DT><A HREF=\"https://example.org/\" ADD_DATE=\"1\">&quot;Quoted&quot; "
       "&#x27;site&#39;</A>\n"
       "\t\t<DT><A HREF=\"place:sort=8&amp;maxResults=10\">Recent</A>\n"
       "\t</DL><p>\n"
       "</DL>\n",
       {"Bookmarks Menu/", "Bookmarks Menu/News／Tech/",
        "Bookmarks Menu/News／Tech/検索 & ニュース.url=https://www.example.jp/search?q=a&lang=ja",
        "Bookmarks Menu/News／Tech/R&D – A／B tests.url=https://example.com/a/b // A description "
        "with <b>",
        "Bookmarks Menu/Bookmarks Toolbar/",
        "Bookmarks Menu/Bookmarks Toolbar/Quoted 'site'.url=https://example.org/",
        "Bookmarks Menu/Bookmarks Toolbar/Recent.url=place:sort=8&maxResults=10"}},
      {"chromium",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
       "<!-- This is an automatically generated file.\r\n"
       "     It will be read and overwritten.\r\n"
       "     DO NOT EDIT! -->\r\n"
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
       "<TITLE>Bookmarks</TITLE>\r\n"
       "<H1>Bookmarks</H1>\r\n"
       "<DL><p>\r\n"
       "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\" "
       "PERSONAL_TOOLBAR_FOLDER=\"true\">ブックマーク バー</H3>\r\n"
       "    <DL><p>\r\n"
       "        <DT><A HREF=\"https://www.example.org/?a=1&amp;b=2\" ADD_DATE=\"1700000000\" "
       "ICON=\"data:image/png;base64,AAAA\">例のサイト 😀</A>\r\n"
       "    </DL><p>\r\n"
       "    <DT><A HREF=\"https://example.net/\" ADD_DATE=\"1700000000\">直下</A>\r\n"
       "</DL><p>",  // no line end after the last line
       {"Bookmarks/", "Bookmarks/ブックマーク バー/",
        "Bookmarks/ブックマーク バー/例のサイト 😀.url=https://www.example.org/?a=1&b=2",
        "Bookmarks/直下.url=https://example.net/"}},
      // An HTML tag first, a title tag in mixed case, tags in lower case; the
      // top folders follow the heading without a list of their own.
      {"safari",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
       "\t<HTML>\n"
       "\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
       "\t<Title>Bookmarks</Title>\n"
       "\t<H1>Bookmarks</H1>\n"
       "\t<dt><h3 folded>Favorites</h3>\n"
       "\t<dl><p>\n"
       "\t\t<dt><a href=\"https://www.example.com/?a=1&amp;b=2\">Example &mdash; Home</a>\n"
       "\t\t<dt><a href='https://news.example.jp/'>ニュース</a>\n"
       "\t</dl><p>\n"
       "\t<dt><h3 folded id=\"com.apple.ReadingList\">Reading List</h3>\n"
       "\t<dl><p>\n"
       "\t\t<dt><a href=\"https://blog.example.net/post\">Post</a>\n"
       "\t\t<dd>A preview\n"
       "\t\tof the page &amp; more\n"
       "\n"
       "\t</dl><p>\n"
       "</HTML>\n",
       {"Bookmarks/", "Favorites/", "Favorites/Example — Home.url=https://www.example.com/?a=1&b=2",
        "Favorites/ニュース.url=https://news.example.jp/", "Reading List/",
        "Reading List/Post.url=https://blog.example.net/post // A preview of the page & more"}},
  };
  for (const Row& row : rows) {
    fs::remove_all(m_home.BookMark() + "/Dest");
    m_home.MakeDir("Data/BookMark/Dest");
    BKMessageRecorder messages;
    BKNetscapeImporter importer("BookMark\\Dest", m_doc);
    m_home.WriteFile("bookmarks.html", row.file);
    EXPECT_TRUE(importer.Import(m_home.Dir() + "/bookmarks.html")) << row.name;
    EXPECT_EQ(Result(), row.tree) << row.name;
    EXPECT_EQ(importer.Counts().m_nFailed, 0) << row.name;
    EXPECT_TRUE(messages.Texts().empty()) << row.name;
  }
}

TEST_F(NetscapeImport, OldJapaneseFileInCP932) {
  // 山田, 表示 and ソフト: 表 and ソ have a backslash as their second byte.
  ASSERT_TRUE(
      Import("<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
             "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">\r\n"
             "<TITLE>Bookmarks for \x8E\x52\x93\x63</TITLE>\r\n"
             "<H1>Bookmarks for \x8E\x52\x93\x63</H1>\r\n"
             "\r\n"
             "<DL><p>\r\n"
             "    <DT><H3 ADD_DATE=\"950000000\">\x95\x5C\x8E\xA6</H3>\r\n"
             "    <DL><p>\r\n"
             "        <DT><A HREF=\"http://www.example.co.jp/\" ADD_DATE=\"950000000\" "
             "LAST_VISIT=\"950000001\" LAST_MODIFIED=\"950000002\">\x83\x5C\x83\x74\x83\x67</A>\r\n"
             "    </DL><p>\r\n"
             "</DL><p>\r\n"));
  EXPECT_EQ(Result(), (std::set<std::string>{
                          "Bookmarks for 山田/", "Bookmarks for 山田/表示/",
                          "Bookmarks for 山田/表示/ソフト.url=http://www.example.co.jp/"}));
}

TEST_F(NetscapeImport, FileShapes) {
  const std::string head = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>B</TITLE>\n";
  struct Row {
    const char* name;
    std::string body;
    std::set<std::string> tree;
  };
  const Row rows[] = {
      {"empty outer list", "<H1>T</H1>\n<DL><p>\n</DL><p>\n", {"T/"}},
      {"link before any heading",
       "<DT><A HREF=\"http://a/\">A</A>\n<H1>T</H1>\n",
       {"A.url=http://a/", "T/"}},
      {"heading without a list keeps no links",
       "<DL>\n<DT><H3>F</H3>\n<DT><A HREF=\"http://a/\">A</A>\n</DL>\n",
       {"F/", "A.url=http://a/"}},
      {"lower-case list tag",
       "<H1>T</H1>\n<DL>\n<H3>F</H3>\n<dl>\n<A HREF=\"http://a/\">A</A>\n",
       {"T/", "T/F/", "T/F/A.url=http://a/"}},
      {"missing close keeps later entries inside",
       "<H1>T</H1>\n<DL>\n<H3>F</H3>\n<DL>\n<H3>G</H3>\n<A HREF=\"http://a/\">A</A>\n</DL>\n",
       {"T/", "T/F/", "T/F/G/", "T/F/A.url=http://a/"}},
      {"closing tags too many stay in the destination",
       "</DL>\n<H1>T</H1>\n<DL>\n</DL>\n</DL>\n</DL>\n<A HREF=\"http://a/\">A</A>\n",
       {"T/", "A.url=http://a/"}},
      {"same heading twice merges",
       "<H3>F</H3>\n<DL>\n<A HREF=\"http://a/\">A</A>\n</DL>\n"
       "<H3>F</H3>\n<DL>\n<A HREF=\"http://b/\">B</A>\n</DL>\n",
       {"F/", "F/A.url=http://a/", "F/B.url=http://b/"}},
      {"empty heading merges into the enclosing folder",
       "<H1>T</H1>\n<DL>\n<H3></H3>\n<DL>\n<A HREF=\"http://a/\">A</A>\n<H3>G</H3>\n<DL>\n"
       "<A HREF=\"http://b/\">B</A>\n</DL>\n</DL>\n<A HREF=\"http://c/\">C</A>\n</DL>\n",
       {"T/", "T/A.url=http://a/", "T/G/", "T/G/B.url=http://b/", "T/C.url=http://c/"}},
      {"a folder named like an item file",
       "<H3>X.URL</H3>\n<A HREF=\"http://a/\">X</A>\n<A HREF=\"http://b/\">x</A>\n",
       {"X.URL/", "X (2).url=http://a/", "x (3).url=http://b/"}},
      {"a list after a link holds its entries beside it",
       "<H1>T</H1>\n<DL>\n<A HREF=\"http://a/\">A</A>\n<DL>\n<A HREF=\"http://b/\">B</A>\n</DL>\n",
       {"T/", "T/A.url=http://a/", "T/B.url=http://b/"}},
      // An untitled link is named after its URL, never a hidden ".url".
      {"URL without closing quote", "<A HREF=\"http://a/>A</A>\n", {"a／A／A.url=http://a/>A</A>"}},
      {"link without title", "<A HREF=\"http://a/\" ADD_DATE=\"1\"\n", {"a.url=http://a/"}},
      {"empty anchors of a bar",
       "<H3>Bar</H3>\n<DL>\n<A HREF=\"https://www.example.com/icons/?x=1\"></A>\n"
       "<A HREF=\"https://www.example.com/icons/#top\"></A>\n"
       "<A HREF=\"http://a/%E6%97%A5%E6%9C%AC\"></A>\n</DL>\n",
       {"Bar/", "Bar/www.example.com／icons.url=https://www.example.com/icons/?x=1",
        "Bar/www.example.com／icons (2).url=https://www.example.com/icons/#top",
        "Bar/a／日本.url=http://a/%E6%97%A5%E6%9C%AC"}},
      {"a title of forbidden characters only",
       "<A HREF=\"http://a/\">&lt;&gt;</A>\n",
       {"a.url=http://a/"}},
      {"no host: the URL itself, colon dropped",
       "<A HREF=\"mailto:x@a\"></A>\n",
       {"mailtox@a.url=mailto:x@a"}},
      {"times in another order",
       "<A HREF=\"http://a/\" LAST_MODIFIED=\"3\" ADD_DATE=\"1\">A</A>\n",
       {"A.url=http://a/"}},
      {"anchor without a target", "<A NAME=\"x\">X</A>\n", {}},
      {"references decoded",
       "<H3>R&amp;D</H3>\n<DL>\n<A HREF=\"http://a/?b&#61;1\">&lt;i&gt;</A>\n",
       {"R&D/", "R&D/i.url=http://a/?b=1"}},
      {"unknown tags first",
       "<HTML>\n<HEAD>\n<Title>x</Title>\n</HEAD>\n<BODY>\n<H1>T</H1>\n",
       {"T/"}},
      {"heading without end tag", "<H1>T</H1>\n<H3>F\n<H3>G</H3>\n", {"T/", "F/", "G/"}},
  };
  for (const Row& row : rows) {
    fs::remove_all(m_home.BookMark() + "/Dest");
    m_home.MakeDir("Data/BookMark/Dest");
    EXPECT_TRUE(Import(head + row.body)) << row.name;
    EXPECT_EQ(Result(), row.tree) << row.name;
  }
}

TEST_F(NetscapeImport, HostileTitlesStayInsideTheDestination) {
  m_home.MakeDir("Data/BookMark/Sibling");
  m_home.MakeDir("Data/etc");
  // Every path of the program directory that is not inside the destination.
  const auto outside = [&] {
    std::set<std::string> rest;
    for (const auto& e : fs::recursive_directory_iterator(m_home.Dir())) {
      std::string rel = fs::relative(e.path(), m_home.Dir()).string();
      if (rel.rfind("Data/BookMark/Dest/", 0) != 0) rest.insert(rel);
    }
    return rest;
  };
  m_home.WriteFile("bookmarks.html", "");
  const std::set<std::string> before = outside();

  // A folder title is always one folder (or none: its links go one up).
  struct Row {
    std::string title;
    std::set<std::string> tree;
  };
  const Row folders[] = {
      {"..", {"ok/", "ok/．．/", "ok/．．/x.url=http://x/"}},
      {".", {"ok/", "ok/．/", "ok/．/x.url=http://x/"}},
      {"", {"ok/", "ok/x.url=http://x/"}},
      {"/etc", {"ok/", "ok/／etc/", "ok/／etc/x.url=http://x/"}},
      {"..\\..", {"ok/", "ok/..＼../", "ok/..＼../x.url=http://x/"}},
      {"a/b", {"ok/", "ok/a／b/", "ok/a／b/x.url=http://x/"}},
      {"&#46;&#46;", {"ok/", "ok/．．/", "ok/．．/x.url=http://x/"}},
      {"..&#47;Sibling", {"ok/", "ok/..／Sibling/", "ok/..／Sibling/x.url=http://x/"}},
      {std::string("..\0x", 4), {"ok/", "ok/..x/", "ok/..x/x.url=http://x/"}},
  };
  for (const Row& row : folders) {
    fs::remove_all(m_home.BookMark() + "/Dest");
    m_home.MakeDir("Data/BookMark/Dest");
    BKMessageRecorder messages;
    EXPECT_TRUE(Import("<H1>ok</H1>\n<DL>\n<DT><H3>" + row.title +
                       "</H3>\n<DL>\n<DT><A HREF=\"http://x/\">x</A>\n</DL>\n</DL>\n"))
        << row.title;
    EXPECT_EQ(Result(), row.tree) << row.title;
    EXPECT_TRUE(messages.Texts().empty()) << row.title;
    EXPECT_EQ(outside(), before) << row.title;
  }

  // Item titles keep their separators as full-width look-alikes and stay file
  // names inside their folder.
  fs::remove_all(m_home.BookMark() + "/Dest");
  m_home.MakeDir("Data/BookMark/Dest");
  BKMessageRecorder messages;
  EXPECT_TRUE(
      Import("<H1>T</H1>\n<DL>\n"
             "<DT><A HREF=\"http://1/\">../evil</A>\n"
             "<DT><A HREF=\"http://2/\">..</A>\n"
             "<DT><A HREF=\"http://3/\">/etc/passwd</A>\n"
             "<DT><A HREF=\"http://4/\">..\\..\\x</A>\n"
             "<DT><A HREF=\"http://5/\">C:\\x</A>\n"
             "<DT><A HREF=\"http://6/\">nul\0cut</A>\n"
             "</DL>\n"s));
  EXPECT_EQ(Result(),
            (std::set<std::string>{"T/", "T/..／evil.url=http://1/", "T/．．.url=http://2/",
                                   "T/／etc／passwd.url=http://3/", "T/..＼..＼x.url=http://4/",
                                   "T/C＼x.url=http://5/", "T/nulcut.url=http://6/"}));
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(outside(), before);
}

TEST_F(NetscapeImport, SameTitleIsNumberedAndAResumedRunFinishesWithoutDuplicates) {
  const std::string file =
      "<H1>T</H1>\n<DL>\n"
      "<A HREF=\"http://a/\">Same</A>\n"
      "<A HREF=\"http://b/\">Same</A>\n"
      "<A HREF=\"http://c/\">same</A>\n"  // the listing does not tell letter case apart
      "<A HREF=\"http://d/\">Same (2)</A>\n"
      "<A HREF=\"http://e/\">Sa:me</A>\n"
      "<H3>F</H3>\n<DL>\n<A HREF=\"http://f/\">Same</A>\n</DL>\n"
      "</DL>\n";
  const std::set<std::string> full = {"T/",
                                      "T/Same.url=http://a/",
                                      "T/Same (2).url=http://b/",
                                      "T/same (3).url=http://c/",
                                      "T/Same (2) (2).url=http://d/",
                                      "T/Same (4).url=http://e/",
                                      "T/F/",
                                      "T/F/Same.url=http://f/"};
  ASSERT_TRUE(Import(file));
  EXPECT_EQ(Result(), full);

  // A run cut short: the last links are missing. Its re-run writes only those.
  fs::remove(m_home.BookMark() + "/Dest/T/Same (4).url");
  fs::remove(m_home.BookMark() + "/Dest/T/same (3).url");
  fs::remove_all(m_home.BookMark() + "/Dest/T/F");
  BKNetscapeImporter again("BookMark\\Dest", m_doc, true);
  ASSERT_TRUE(again.Import(m_home.Dir() + "/bookmarks.html"));
  EXPECT_EQ(Result(), full);
  EXPECT_EQ(again.Counts().m_nKept, 3);
  EXPECT_EQ(again.Counts().m_nItems, 3);
  EXPECT_EQ(again.Counts().m_nFailed, 0);

  // An item of the same title but another URL is the user's: it stays, and
  // the link is numbered beside it.
  fs::remove(m_home.BookMark() + "/Dest/T/Same.url");
  BKItem mine;
  mine.m_strURL = "http://mine/";
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\Dest\\T\\SAME", mine));
  BKNetscapeImporter third("BookMark\\Dest", m_doc, true);
  ASSERT_TRUE(third.Import(m_home.Dir() + "/bookmarks.html"));
  std::set<std::string> expected = full;
  expected.erase("T/Same.url=http://a/");
  expected.insert({"T/SAME.url=http://mine/", "T/Same (5).url=http://a/"});
  EXPECT_EQ(Result(), expected);
}

TEST_F(NetscapeImport, ProgressIsToldPerBlockAndAStopIsFinishedByAResumedRun) {
  // Icons inline as browsers export them: a few MiB, so several blocks.
  const std::string icon(8000, 'x');
  std::string file = "<H1>T</H1>\n<DL>\n";
  constexpr int kLinks = 600;
  for (int i = 0; i < kLinks; ++i) {
    file += "<A HREF=\"http://a/" + std::to_string(i) + "\" ICON=\"data:" + icon + "\">L" +
            std::to_string(i) + "</A>\n";
  }
  file += "</DL>\n";
  m_home.WriteFile("bookmarks.html", file);
  const std::string path = m_home.Dir() + "/bookmarks.html";

  std::vector<std::pair<uint64_t, uint64_t>> calls;
  BKNetscapeImporter importer("BookMark\\Dest", m_doc);
  importer.SetProgress([&calls](uint64_t done, uint64_t total) {
    calls.emplace_back(done, total);
    return calls.size() < 3;  // the second block's report stops it
  });
  EXPECT_FALSE(importer.Import(path));
  EXPECT_TRUE(importer.Stopped());
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::make_pair(uint64_t{0}, uint64_t{file.size()}));
  EXPECT_LT(calls[1].first, calls[2].first);
  EXPECT_LT(calls[2].first, file.size());
  const int written = importer.Counts().m_nItems;
  EXPECT_GT(written, 0);
  EXPECT_LT(written, kLinks);
  EXPECT_EQ(static_cast<int>(Result().size()), written + 1);  // every written item is there

  calls.clear();
  BKNetscapeImporter again("BookMark\\Dest", m_doc, true);
  again.SetProgress([&calls](uint64_t done, uint64_t total) {
    calls.emplace_back(done, total);
    return true;
  });
  ASSERT_TRUE(again.Import(path));
  EXPECT_FALSE(again.Stopped());
  EXPECT_EQ(again.Counts().m_nKept, written);
  EXPECT_EQ(again.Counts().m_nItems, kLinks - written);
  EXPECT_EQ(static_cast<int>(Result().size()), kLinks + 1);
  ASSERT_GE(calls.size(), 4u);  // the start, two blocks at least, the end
  EXPECT_LT(calls.size(), 20u);
  EXPECT_EQ(calls.back(), std::make_pair(uint64_t{file.size()}, uint64_t{file.size()}));
}

TEST_F(NetscapeImport, LongTitlesAreShortenedAndWritten) {
  std::string japanese;
  for (int i = 0; i < 300; ++i) japanese += "長";
  const std::string ascii(400, 'a');
  BKMessageRecorder messages;
  ASSERT_TRUE(Import("<A HREF=\"http://1/\">" + japanese + "</A>\n<A HREF=\"http://2/\">" +
                     japanese + "</A>\n<H3>" + ascii + "</H3>\n<DL>\n<A HREF=\"http://3/\">" +
                     japanese + "</A>\n</DL>\n"));
  EXPECT_TRUE(messages.Texts().empty());
  // Every name a prefix of its title, numbered where two are alike, and every
  // path one the store takes.
  std::map<std::string, std::string> found;  // path with the titles abbreviated → URL
  for (const auto& e : fs::recursive_directory_iterator(m_home.BookMark() + "/Dest")) {
    const std::string rel = fs::relative(e.path(), m_home.BookMark()).string();
    std::string storeRel = "BookMark\\" + rel, full;
    std::replace(storeRel.begin(), storeRel.end(), '/', '\\');
    EXPECT_TRUE(m_doc.FullPath(storeRel, full)) << rel;
    std::string shape = rel;
    for (const std::string& title : {ascii, japanese}) {
      const size_t step = title[0] & 0x80 ? 3 : 1;  // one character
      for (size_t at; (at = shape.find(title.substr(0, 2 * step))) != std::string::npos;) {
        size_t end = at;
        while (end < shape.size() && title.compare(end - at, step, shape, end, step) == 0)
          end += step;
        shape.replace(at, end - at, "<" + title.substr(0, step) + "…>");
      }
    }
    BKItem item;
    if (!e.is_directory()) {
      EXPECT_TRUE(item.Read(e.path().string())) << rel;
    }
    found[shape] = item.m_strURL;
  }
  EXPECT_EQ(found, (std::map<std::string, std::string>{{"Dest/<長…>.url", "http://1/"},
                                                       {"Dest/<長…> (2).url", "http://2/"},
                                                       {"Dest/<a…>", ""},
                                                       {"Dest/<a…>/<長…>.url", "http://3/"}}));

  // Where not even one character fits, the link is told and counted.
  std::string deep = "BookMark\\d";
  for (std::string full; m_doc.FullPath(deep + "\\t.url", full);) deep += "d";
  ASSERT_TRUE(m_doc.CreateFolder(deep, false));
  m_home.WriteFile("long.html", "<A HREF=\"http://1/\">" + japanese + "</A>\n");
  BKNetscapeImporter importer(deep, m_doc);
  ASSERT_TRUE(importer.Import(m_home.Dir() + "/long.html"));
  EXPECT_EQ(importer.Counts().m_nFailed, 1);
  ASSERT_EQ(messages.Texts().size(), 1u);
  // The message is cut in the path, not in its reason.
  const std::string reason = "… には無効なﾊﾟｽが含まれています。";
  const std::string told = messages.Texts()[0];
  EXPECT_EQ(told.substr(told.size() - std::min(told.size(), reason.size())), reason) << told;
}

TEST_F(NetscapeImport, FailuresAreCountedAndTheRestIsImported) {
  // A file stands where the folder "Blocked" goes (write permission would not
  // stop root). Nothing can be made inside it.
  m_home.WriteFile("Data/BookMark/Dest/T/Blocked", "not a folder");
  BKMessageRecorder messages;
  m_home.WriteFile("bookmarks.html",
                   "<H1>T</H1>\n<DL>\n"
                   "<H3>Blocked</H3>\n<DL>\n"
                   "<H3>Sub</H3>\n<DL>\n<A HREF=\"http://1/\">1</A>\n"
                   "<H3>Deeper</H3>\n<DL>\n<A HREF=\"http://2/\">2</A>\n</DL>\n</DL>\n"
                   "<A HREF=\"http://3/\">3</A>\n"
                   "</DL>\n"
                   "<A HREF=\"http://4/\">4</A>\n"
                   "<H3>Open</H3>\n<DL>\n<A HREF=\"http://5/\">5</A>\n</DL>\n"
                   "</DL>\n");
  BKNetscapeImporter importer("BookMark\\Dest", m_doc, true);
  ASSERT_TRUE(importer.Import(m_home.Dir() + "/bookmarks.html"));
  // Sub, Deeper, 1, 2 and 3 fail; the store tells of Sub and of 3, and what
  // was inside Sub goes with Sub's message.
  EXPECT_EQ(importer.Counts().m_nFailed, 5);
  EXPECT_EQ(importer.Counts().m_nItems, 2);
  EXPECT_EQ(messages.Texts().size(), 2u);
  BKItem item;
  EXPECT_TRUE(m_doc.ReadItem("BookMark\\Dest\\T\\4", item));
  EXPECT_TRUE(m_doc.ReadItem("BookMark\\Dest\\T\\Open\\5", item));
}

TEST_F(NetscapeImport, UnreadableFileCreatesNothing) {
  BKMessageRecorder messages;
  BKNetscapeImporter missing("BookMark\\Dest", m_doc);
  const std::string missingPath = m_home.Dir() + "/none.html";
  EXPECT_FALSE(missing.Import(missingPath));
  ASSERT_EQ(messages.Entries().size(), 1u);
  EXPECT_EQ(messages.Entries()[0].text,
            "エラー：\n" + Described(BKFileCause::fileNotFound, missingPath));
  EXPECT_EQ(messages.Entries()[0].icon, BKIcon::stop);

  // Another program holding the file open under the sharing lock.
  messages.Clear();
  m_home.WriteFile("held.html", "<H1>T</H1>\n");
  const std::string heldPath = m_home.Dir() + "/held.html";
  BKLockedFile held;
  BKFileError error;
  ASSERT_TRUE(held.Open(heldPath, O_RDONLY, error));
  BKNetscapeImporter locked("BookMark\\Dest", m_doc);
  EXPECT_FALSE(locked.Import(heldPath));
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "エラー：\n" + Described(BKFileCause::sharingViolation, heldPath));
  held.Close();

  // Opens, but fails at the first read (nothing is mapped at address 0).
  messages.Clear();
  BKNetscapeImporter unreadable("BookMark\\Dest", m_doc);
  EXPECT_FALSE(unreadable.Import("/proc/self/mem"));
  ASSERT_EQ(messages.Entries().size(), 1u);
  EXPECT_EQ(messages.Entries()[0].text,
            "エラー" + Described(BKFileCause::generic, "/proc/self/mem"));
  EXPECT_EQ(messages.Entries()[0].icon, BKIcon::stop);

  EXPECT_TRUE(Result().empty());
}

TEST(BookmarkFileLocator, FindsTheUsualPlaces) {
  BKTempHome home;
  BKScopedEnv homeEnv("HOME", home.Dir());
  std::string path;

  EXPECT_FALSE(BKNetscapeImporter::FindBookmarkFile(path));
  EXPECT_EQ(path, "");

  home.WriteFile("bookmarks.html", "x");
  ASSERT_TRUE(BKNetscapeImporter::FindBookmarkFile(path));
  EXPECT_EQ(path, home.Dir() + "/bookmarks.html");

  // Profiles in name order; a directory of that name is no file.
  home.MakeDir(".mozilla/firefox/a.default/bookmarks.html");
  home.WriteFile(".mozilla/firefox/c.default-release/bookmarks.html", "x");
  home.WriteFile(".mozilla/firefox/b.work/bookmarks.html", "x");
  ASSERT_TRUE(BKNetscapeImporter::FindBookmarkFile(path));
  EXPECT_EQ(path, home.Dir() + "/.mozilla/firefox/b.work/bookmarks.html");

  home.WriteFile(".netscape/bookmarks.html", "x");
  ASSERT_TRUE(BKNetscapeImporter::FindBookmarkFile(path));
  EXPECT_EQ(path, home.Dir() + "/.netscape/bookmarks.html");
}

}  // namespace

namespace {

// A link of the given URL and comment in a bookmark file of its own.
std::string LinkLine(const std::string& title, const std::string& url, const std::string& comment) {
  return "<DT><A HREF=\"" + url + "\">" + title + "</A>\n" +
         (comment.empty() ? "" : "<DD>" + comment + "\n");
}

}  // namespace

// The item reader refuses a file over its limit: a link whose item would be
// larger is refused and counted, never written; one that just fits is written.
TEST_F(NetscapeImport, LinksTooLargeToReadBackAreRefusedAndCounted) {
  BKItem probe;
  probe.m_strTitle = "Fits";
  probe.m_strURL = "http://a/";
  const size_t room = kBKItemMaxBytes - BKItemFile::NewFileBytes(probe).size();
  const std::string fits = "http://a/" + std::string(room, 'x');
  const std::string over = fits + "x";
  const std::string big(kBKItemMaxBytes, 'c');
  BKMessageRecorder messages;
  ASSERT_TRUE(Import(LinkLine("Fits", fits, "") + LinkLine("Url", over, "") +
                     LinkLine("Comment", "http://b/", big) + LinkLine("Small", "http://c/", "")));
  EXPECT_EQ(Result(), (std::set<std::string>{"Fits.url=" + fits, "Small.url=http://c/"}));
  BKNetscapeImporter again("BookMark\\Dest", m_doc, true);
  ASSERT_TRUE(again.Import(m_home.Dir() + "/bookmarks.html"));
  EXPECT_EQ(again.Counts().m_nTooLarge, 2);
  EXPECT_EQ(again.Counts().m_nFailed, 2);
  EXPECT_EQ(again.Counts().m_nKept, 2);
  EXPECT_EQ(BKTooLargeText(again.Counts()),
            "2 links were not imported: its URL, title or comment is larger than an item file may "
            "be (1024 KiB)");
}

// A stop signal's flag is seen within the block in hand: a small file is one
// block, and the import stops at the line after the flag is set.
TEST_F(NetscapeImport, AStopFlagSetWithinABlockStopsAtTheNextLine) {
  std::string file = "<H1>T</H1>\n<DL>\n";
  for (int i = 0; i < 6; ++i) file += "<A HREF=\"http://a/" + std::to_string(i) + "\">L</A>\n";
  m_home.WriteFile("bookmarks.html", file);
  BKNetscapeImporter importer("BookMark\\Dest", m_doc);
  importer.SetStopCheck([&importer] { return importer.Counts().m_nItems >= 2; });
  EXPECT_FALSE(importer.Import(m_home.Dir() + "/bookmarks.html"));
  EXPECT_TRUE(importer.Stopped());
  EXPECT_EQ(importer.Counts().m_nItems, 2);
  EXPECT_EQ(Result().size(), 3u);  // T and its two items, durable

  BKNetscapeImporter again("BookMark\\Dest", m_doc, true);
  ASSERT_TRUE(again.Import(m_home.Dir() + "/bookmarks.html"));
  EXPECT_EQ(again.Counts().m_nKept, 2);
  EXPECT_EQ(again.Counts().m_nItems, 4);
}
