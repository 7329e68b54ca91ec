#include "import/netscape_importer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fcntl.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/message.h"
#include "store/doc.h"
#include "store/file_error.h"
#include "store/item.h"
#include "store/text_file.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

using namespace std::string_literals;

namespace {

using Kind = BKNetscapeImporter::LineKind;

// Everything below dir as "a/b/" for folders and "a/b/c.url=URL" for items.
std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_directory()) {
      out.insert(rel + "/");
    } else {
      BKItem item;
      EXPECT_TRUE(item.Read(e.path().string())) << rel;
      out.insert(rel + "=" + item.m_strURL);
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
  CBKDoc m_doc;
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
      {"<H1>Bookmarks Menu</H1>", Kind::Heading, "<H1>Bookmarks Menu</H1>"},
      {"    <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\">News</H3>", Kind::Heading,
       "<H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\">News</H3>"},
      {"<HTML>", Kind::Heading, "<HTML>"},
      {"<DL><p>", Kind::ListOpen, "<DL><p>"},
      {"        </DL><p>", Kind::ListClose, "</DL><p>"},
      {"<dl><p>", Kind::Other, "<dl><p>"},
      {"<dt><A HREF=\"http://a/\">A</A>", Kind::Link, "http://a/\">A</A>"},
      {"<DT>HREF=\"http://a/\"", Kind::Link, "http://a/\""},
      {"\t<DT><A HREF=\"http://a/\">A</A>", Kind::Other, "\t<DT><A HREF=\"http://a/\">A</A>"},
      {"<DT><a href=\"http://a/\">A</a>", Kind::Other, "<a href=\"http://a/\">A</a>"},
      {"<DT><DT><A HREF=\"http://a/\">", Kind::Other, "<DT><A HREF=\"http://a/\">"},
      {"<DD>Anything with <A HREF=\"x\"> in it", Kind::Other,
       "<DD>Anything with <A HREF=\"x\"> in it"},
      {"    <HR>", Kind::Rule, ""},
      {"<HR>some text", Kind::Rule, "some text"},
      // A separator shares its line with the next entry in browser exports.
      {"    <HR>    <DT><A HREF=\"http://b/\" ADD_DATE=\"1\">B</A>", Kind::Link,
       "http://b/\" ADD_DATE=\"1\">B</A>"},
      {"<HR><DT><H3>F</H3>", Kind::Heading, "<H3>F</H3>"},
      {"<HR></DL><p>", Kind::ListClose, "</DL><p>"},
      {"      ", Kind::Other, ""},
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
  EXPECT_EQ(line, "http://c/\">C</A>");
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
  ASSERT_TRUE(Import(
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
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
       "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">ニュース</H3>\n"
       "    <DL><p>\n"
       "        <DT><A HREF=\"https://www.example.jp/\" ADD_DATE=\"1700000000\" "
       "LAST_MODIFIED=\"1700000001\" ICON_URI=\"https://www.example.jp/favicon.ico\" "
       "ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==\">日本語のページ</A>\n"
       "        <HR>        <DT><A HREF=\"https://example.com/a?b=1&amp;c=2\" "
       "ADD_DATE=\"1700000002\" LAST_MODIFIED=\"1700000003\">Q&amp;A: Tips</A>\n"
       "        <DD>A description line\n"
       "    </DL><p>\n"
       "    <HR>    <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\" "
       "PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks Toolbar</H3>\n"
       "    <DL><p>\n"
       "    </DL><p>\n"
       "</DL>\n",
       {"Bookmarks Menu/", "Bookmarks Menu/ニュース/",
        "Bookmarks Menu/ニュース/日本語のページ.url=https://www.example.jp/",
        "Bookmarks Menu/ニュース/Q&ampA Tips.url=https://example.com/a?b=1&amp;c=2",
        "Bookmarks Menu/Bookmarks Toolbar/"}},
      {"chrome",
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
       "        <DT><A HREF=\"https://www.example.org/\" ADD_DATE=\"1700000000\" "
       "ICON=\"data:image/png;base64,AAAA\">例のサイト 😀</A>\r\n"
       "    </DL><p>\r\n"
       "    <DT><A HREF=\"https://example.net/\" ADD_DATE=\"1700000000\">直下</A>\r\n"
       "</DL><p>",  // no line end after the last line
       {"Bookmarks/", "Bookmarks/ブックマーク バー/",
        "Bookmarks/ブックマーク バー/例のサイト 😀.url=https://www.example.org/",
        "Bookmarks/直下.url=https://example.net/"}},
  };
  for (const Row& row : rows) {
    fs::remove_all(m_home.BookMark() + "/Dest");
    m_home.MakeDir("Data/BookMark/Dest");
    EXPECT_TRUE(Import(row.file)) << row.name;
    EXPECT_EQ(Result(), row.tree) << row.name;
  }
}

TEST_F(NetscapeImport, OldJapaneseFileInCP932) {
  // 山田, 表示 and ソフト: 表 and ソ have a backslash as their second byte.
  ASSERT_TRUE(Import(
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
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
  EXPECT_EQ(Result(),
            (std::set<std::string>{"Bookmarks for 山田/", "Bookmarks for 山田/表示/",
                                   "Bookmarks for 山田/表示/ソフト.url=http://www.example.co.jp/"}));
}

TEST_F(NetscapeImport, FileShapes) {
  const std::string head = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>B</TITLE>\n";
  struct Row {
    const char* name;
    std::string body;
    bool result;
    std::set<std::string> tree;
  };
  const Row rows[] = {
      {"empty outer list", "<H1>T</H1>\n<DL><p>\n</DL><p>\n", true, {"T/"}},
      {"link before any heading", "<DT><A HREF=\"http://a/\">A</A>\n<H1>T</H1>\n", true,
       {"A.url=http://a/", "T/"}},
      {"heading without a list keeps no links",
       "<DL>\n<DT><H3>F</H3>\n<DT><A HREF=\"http://a/\">A</A>\n</DL>\n", true,
       {"F/", "A.url=http://a/"}},
      {"lower-case list tag", "<H1>T</H1>\n<DL>\n<H3>F</H3>\n<dl>\n<A HREF=\"http://a/\">A</A>\n",
       true, {"T/", "T/F/", "T/A.url=http://a/"}},
      {"missing close keeps later entries inside",
       "<H1>T</H1>\n<DL>\n<H3>F</H3>\n<DL>\n<H3>G</H3>\n<A HREF=\"http://a/\">A</A>\n</DL>\n", true,
       {"T/", "T/F/", "T/F/G/", "T/F/A.url=http://a/"}},
      {"closing tags too many stay in the destination",
       "</DL>\n<H1>T</H1>\n<DL>\n</DL>\n</DL>\n</DL>\n<A HREF=\"http://a/\">A</A>\n", true,
       {"T/", "A.url=http://a/"}},
      {"same cleaned title twice: the second wins",
       "<A HREF=\"http://a/\">a:b</A>\n<A HREF=\"http://b/\">ab</A>\n", true, {"ab.url=http://b/"}},
      {"same heading twice merges",
       "<H3>F</H3>\n<DL>\n<A HREF=\"http://a/\">A</A>\n</DL>\n"
       "<H3>F</H3>\n<DL>\n<A HREF=\"http://b/\">B</A>\n</DL>\n",
       true, {"F/", "F/A.url=http://a/", "F/B.url=http://b/"}},
      {"URL without closing quote", "<A HREF=\"http://a/>A</A>\n", true,
       {".url=http://a/>A</A>"}},
      {"link without title", "<A HREF=\"http://a/\" ADD_DATE=\"1\"\n", true, {".url=http://a/"}},
      {"times in another order", "<A HREF=\"http://a/\" LAST_MODIFIED=\"3\" ADD_DATE=\"1\">A</A>\n",
       true, {"A.url=http://a/"}},
      {"entities stay", "<H3>R&amp;D</H3>\n", true, {"R&amp;D/"}},
      {"HTML tag first", "<HTML>\n<H1>T</H1>\n", false, {}},
      {"heading without end tag", "<H1>T</H1>\n<H3>F\n<H3>G</H3>\n", false, {"T/"}},
  };
  for (const Row& row : rows) {
    fs::remove_all(m_home.BookMark() + "/Dest");
    m_home.MakeDir("Data/BookMark/Dest");
    EXPECT_EQ(Import(head + row.body), row.result) << row.name;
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

  // Folder titles that are not one folder name stop the import, silently.
  const std::string badFolders[] = {"..", ".", "", "/etc", "..\\..", "a/b", "..\\Sibling",
                                    std::string("..\0x", 4)};
  for (const std::string& title : badFolders) {
    fs::remove_all(m_home.BookMark() + "/Dest");
    m_home.MakeDir("Data/BookMark/Dest");
    BKMessageRecorder messages;
    EXPECT_FALSE(Import("<H1>ok</H1>\n<DL>\n<DT><H3>" + title +
                        "</H3>\n<DL>\n<DT><A HREF=\"http://x/\">x</A>\n</DL>\n</DL>\n"))
        << title;
    EXPECT_EQ(Result(), (std::set<std::string>{"ok/"})) << title;
    EXPECT_TRUE(messages.Texts().empty()) << title;
    EXPECT_EQ(outside(), before) << title;
  }

  // Item titles lose every separator and stay file names inside their folder;
  // a link made a folder by a stray list tag cannot lead out either.
  fs::remove_all(m_home.BookMark() + "/Dest");
  m_home.MakeDir("Data/BookMark/Dest");
  BKMessageRecorder messages;
  EXPECT_TRUE(Import(
      "<H1>T</H1>\n<DL>\n"
      "<DT><A HREF=\"http://1/\">../evil</A>\n"
      "<DT><A HREF=\"http://2/\">..</A>\n"
      "<DT><A HREF=\"http://3/\">/etc/passwd</A>\n"
      "<DT><A HREF=\"http://4/\">..\\..\\x</A>\n"
      "<DT><A HREF=\"http://5/\">C:\\x</A>\n"
      "<DT><A HREF=\"http://6/\">..</A>\n<DL>\n"
      "<DT><A HREF=\"http://7/\">below</A>\n</DL>\n"
      "<DT><A HREF=\"http://8/\">nul\0cut</A>\n"
      "</DL>\n"s));
  EXPECT_EQ(Result(), (std::set<std::string>{"T/", "T/..evil.url=http://1/", "T/...url=http://6/",
                                             "T/etcpasswd.url=http://3/", "T/....x.url=http://4/",
                                             "T/Cx.url=http://5/"}));
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(outside(), before);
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
  EXPECT_EQ(messages.Texts()[0],
            "エラー：\n" + Described(BKFileCause::sharingViolation, heldPath));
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
