/*
 * Checks how BKItem is stored as a .url file and read back: the exact bytes written, the choice
 * between CP932 and UTF-8, what the reader accepts, and what happens when a file can't be opened
 * or written. Most tests put raw bytes into a temporary BookMark folder or read them from there,
 * so that reader and writer are not merely checked against each other. A recorder catches the
 * messages, as failures have to show the right text and leave both the item and the folder as they
 * were.
 */
#include "store/item.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/message.h"
#include "support/date_time.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Returns every name in the folder, so a forgotten temporary file shows up as well.
std::set<std::string> FolderEntries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Holds an exclusive lock on a file through its own open file description, as
// another program (or a terminal survey) would.
class FileHolder {
 public:
  explicit FileHolder(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(m_fd, 0);
    // LOCK_NB lets the test fail at once, instead of hanging, if the lock is already held.
    EXPECT_EQ(flock(m_fd, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the descriptor releases the lock.
  ~FileHolder() { close(m_fd); }

 private:
  int m_fd;
};

class ItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the local time zone so that results do not depend on the machine; tzset makes the C
    // library take over the changed variable.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
  }
  // Path gives the full path that BKItem works with, Rel the same file as the temporary home's own
  // helpers expect it.
  std::string Path(const std::string& name) const { return m_home.BookMark() + "/" + name; }
  std::string Rel(const std::string& name) const { return "Data/BookMark/" + name; }

  BKTempHome m_home;
  BKMessageRecorder m_messages;
};

TEST_F(ItemTest, WritesSixCp932LinesAndReadsThemBack) {
  BKItem item;
  // The second byte of 表 in CP932 is 5C, the same as a backslash. Together with the real backslash
  // in the query it shows that neither is changed or taken for an escape.
  item.m_strURL = "http://example.com/表?q=a\\b";
  item.m_stLastUpdate = BKTime(2000, 5, 1, 21, 3, 9);
  item.m_strComment = "ｺﾒﾝﾄ 日本語";
  item.m_strSearchedStatus = "ｻｰﾊﾞｰが見つかりません";
  item.m_bSearchTaisyo = 0;
  ASSERT_TRUE(item.Write(Path("日記.url")));

  // The whole file is compared, which fixes the order of the lines and their CRLF ends too.
  EXPECT_EQ(m_home.ReadFile(Rel("日記.url")),
            "[InternetShortcut]\r\n"
            "URL=http://example.com/\x95\x5C?q=a\\b\r\n"
            "LAST_UPDATE=2000/05/01 21:03:09\r\n"
            "COMMENT=\xBA\xD2\xDD\xC4 \x93\xFA\x96\x7B\x8C\xEA\r\n"
            "SEARCHED_STATUS=\xBB\xB0\xCA\xDE\xB0\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
            "\x82\xB9\x82\xF1\r\n"
            "SEARCH_TAISYO=0\r\n");

  BKItem back;
  ASSERT_TRUE(back.Read(Path("日記.url")));
  // The title is not among the written lines; it comes back from the file name.
  EXPECT_EQ(back.m_strTitle, "日記");
  EXPECT_EQ(back.m_strURL, item.m_strURL);
  EXPECT_EQ(back.m_stLastUpdate, item.m_stLastUpdate);
  EXPECT_EQ(back.m_strComment, item.m_strComment);
  EXPECT_EQ(back.m_strSearchedStatus, item.m_strSearchedStatus);
  EXPECT_EQ(back.m_bSearchTaisyo, 0);
  EXPECT_TRUE(m_messages.Entries().empty());
}

TEST_F(ItemTest, FreshItemHasEmptyTimeAndStatusLines) {
  BKItem item;
  item.m_strURL = "http://a/";
  ASSERT_TRUE(item.Write(Path("a.url")));
  EXPECT_EQ(m_home.ReadFile(Rel("a.url")),
            "[InternetShortcut]\r\nURL=http://a/\r\nLAST_UPDATE=\r\nCOMMENT=\r\n"
            "SEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\n");
  BKItem back;
  ASSERT_TRUE(back.Read(Path("a.url")));
  // An empty LAST_UPDATE value means no time and is read without complaint.
  EXPECT_TRUE(back.m_stLastUpdate.IsEmpty());
  EXPECT_EQ(back.m_bSearchTaisyo, 1);
}

TEST_F(ItemTest, TextOutsideCp932IsWrittenAsUtf8WithBomLine) {
  BKItem item;
  item.m_strURL = "http://a/";
  // CP932 has no emoji, and this one character switches the whole file to UTF-8, so 表 is written
  // as UTF-8 too.
  item.m_strComment = "表 \xF0\x9F\x98\x80";
  ASSERT_TRUE(item.Write(Path("e.url")));
  // The first 25 bytes are the BOM (3), its line break (2), the section line (18) and its line
  // break (2).
  std::string bytes = m_home.ReadFile(Rel("e.url"));
  // The BOM on a line of its own keeps the section line clean for ANSI readers.
  EXPECT_EQ(bytes.substr(0, 25), "\xEF\xBB\xBF\r\n[InternetShortcut]\r\n");
  EXPECT_NE(bytes.find("COMMENT=表 \xF0\x9F\x98\x80\r\n"), std::string::npos);
  BKItem back;
  ASSERT_TRUE(back.Read(Path("e.url")));
  EXPECT_EQ(back.m_strComment, item.m_strComment);
}

TEST_F(ItemTest, LineBreaksInValuesAreWrittenAsBlanks) {
  BKItem item;
  item.m_strURL = "http://a/\r\nSEARCH_TAISYO=0";
  item.m_strComment = "one\ntwo";
  ASSERT_TRUE(item.Write(Path("m.url")));
  BKItem back;
  ASSERT_TRUE(back.Read(Path("m.url")));
  // CR and LF become one blank each, hence the two blanks. Left as they were, they would make the
  // rest a line of its own, and the reader would set the target flag to 0.
  EXPECT_EQ(back.m_strURL, "http://a/  SEARCH_TAISYO=0");
  EXPECT_EQ(back.m_strComment, "one two");
  EXPECT_EQ(back.m_bSearchTaisyo, 1);  // no smuggled key
}

TEST_F(ItemTest, ReaderCases) {
  // The fields are compared even where ok is false, because a file without the section still fills
  // them.
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    std::string url;
    std::string comment;
    int taisyo;
    BKDateTime update;
  };
  const BKDateTime none;
  // A key must start its line and be followed directly by "=", in any letter case. Only the exact
  // value "0" clears the target flag; "0 " and "no" leave it at 1. A time that can't be parsed
  // leaves the earlier one in place, and a byte that CP932 can't decode becomes U+FFFD, the bytes
  // EF BF BD.
  const Case cases[] = {
      {"lower-case section and key", "[internetshortcut]\r\nurl=HTTP://A/B\r\n", true, "HTTP://A/B",
       "", 1, none},
      {"capitals, text after the bracket", "[INTERNETSHORTCUT] x\r\nURL=u\r\n", true, "u", "", 1,
       none},
      {"blank before or inside the key", "[InternetShortcut]\r\n URL=x\r\nURL =y\r\n", true, "", "",
       1, none},
      {"value kept whole", "[InternetShortcut]\r\nCOMMENT=a=b  \r\n", true, "", "a=b  ", 1, none},
      {"target 0", "[InternetShortcut]\r\nSEARCH_TAISYO=0\r\n", true, "", "", 0, none},
      {"target '0 '", "[InternetShortcut]\r\nSEARCH_TAISYO=0 \r\n", true, "", "", 1, none},
      {"target word", "[InternetShortcut]\r\nSEARCH_TAISYO=no\r\n", true, "", "", 1, none},
      {"later URL wins", "[InternetShortcut]\r\nURL=first\r\nURL=second\r\n", true, "second", "", 1,
       none},
      {"keys without section", "URL=u\r\nCOMMENT=c\r\nSEARCH_TAISYO=0\r\n", false, "u", "c", 0,
       none},
      {"favourite with DEFAULT section",
       "[DEFAULT]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\nURL=http://real/\r\n"
       "IconIndex=0\r\n",
       true, "http://real/", "", 1, none},
      {"last line without line break", "[InternetShortcut]\r\nCOMMENT=last", true, "", "last", 1,
       none},
      {"LF line ends", "[InternetShortcut]\nURL=u\nCOMMENT=c\n", true, "u", "c", 1, none},
      {"time", "[InternetShortcut]\r\nLAST_UPDATE=2000/03/08 02:03:04\r\n", true, "", "", 1,
       BKTime(2000, 3, 8, 2, 3, 4)},
      {"bad time ignored",
       "[InternetShortcut]\r\nLAST_UPDATE=2000/03/08 02:03:04\r\nLAST_UPDATE=yesterday\r\n", true,
       "", "", 1, BKTime(2000, 3, 8, 2, 3, 4)},
      {"CP932 comment", "[InternetShortcut]\r\nCOMMENT=\x95\x5C\x8E\xA6\xB1\r\n", true, "", "表示ｱ",
       1, none},
      {"invalid byte", "[InternetShortcut]\r\nCOMMENT=a\x80z\r\n", true, "", "a\xEF\xBF\xBDz", 1,
       none},
      {"empty file", "", false, "", "", 1, none},
  };
  for (const Case& c : cases) {
    m_home.WriteFile(Rel("r.url"), c.bytes);
    BKItem item;
    EXPECT_EQ(item.Read(Path("r.url")), c.ok) << c.what;
    EXPECT_EQ(item.m_strTitle, "r") << c.what;
    EXPECT_EQ(item.m_strURL, c.url) << c.what;
    EXPECT_EQ(item.m_strComment, c.comment) << c.what;
    EXPECT_EQ(item.m_bSearchTaisyo, c.taisyo) << c.what;
    EXPECT_EQ(item.m_stLastUpdate, c.update) << c.what;
  }
  // A file that opens but has no section makes Read return false silently; messages belong to
  // files that can't be opened.
  EXPECT_TRUE(m_messages.Entries().empty());
}

TEST_F(ItemTest, TitleComesFromTheFileName) {
  // Just the last extension is cut off, whatever its letter case: "a.b.url" gives "a.b", and a
  // bare ".url" gives an empty title.
  const std::pair<const char*, const char*> cases[] = {
      {".url", ""}, {".URL", ""}, {"a.b.url", "a.b"}, {"News.Url", "News"}, {"表示.url", "表示"}};
  for (const auto& [file, title] : cases) {
    m_home.WriteFile(Rel(file), "[InternetShortcut]\r\n");
    BKItem item;
    ASSERT_TRUE(item.Read(Path(file))) << file;
    EXPECT_EQ(item.m_strTitle, title) << file;
  }
}

TEST_F(ItemTest, ReadFailuresShowTheOpenError) {
  std::string missing = Path("missing.url");
  std::string lockedPath = Path("locked.url");
  m_home.WriteFile(Rel("locked.url"), "[InternetShortcut]\r\nURL=x\r\n");
  // Held until the test ends, so waiting for the lock can't help the reader.
  FileHolder holder(lockedPath);
  // A missing file in an existing folder and a missing folder are different errors with different
  // texts.
  const std::pair<std::string, std::string> cases[] = {
      {missing, "エラー：\n" + missing + " が見つかりませんでした。"},
      {Path("no/such.url"),
       "エラー：\n" + Path("no/such.url") + " には無効なﾊﾟｽが含まれています。"},
      {lockedPath, "エラー：\n" + lockedPath + " へのｱｸｾｽ中に共有違反が発生しました。"},
  };
  for (const auto& [path, text] : cases) {
    m_messages.Clear();
    BKItem item;
    // Marks the item, to show that a failed open touches neither the URL nor the title.
    item.m_strURL = "unchanged";
    EXPECT_FALSE(item.Read(path));
    EXPECT_EQ(item.m_strURL, "unchanged");
    EXPECT_EQ(item.m_strTitle, "");
    ASSERT_EQ(m_messages.Entries().size(), 1u) << path;
    EXPECT_EQ(m_messages.Entries()[0].text, text);
    EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::stop);
  }
}

TEST_F(ItemTest, RefusedWritesLeaveTheFileAsItWas) {
  const std::string old = "[InternetShortcut]\r\nURL=old\r\n";
  m_home.WriteFile(Rel("ro.url"), old);
  m_home.WriteFile(Rel("locked.url"), old);
  // Putting a new file in place by a rename needs rights to the folder only, so a read-only target
  // is not refused by itself; the writer has to look at the file's own mode.
  chmod(Path("ro.url").c_str(), 0444);
  FileHolder holder(Path("locked.url"));

  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {Path("ro.url"), "エラー：\n" + Path("ro.url") + " へのｱｸｾｽは拒否されました。"},
      {Path("locked.url"),
       "エラー：\n" + Path("locked.url") + " へのｱｸｾｽ中に共有違反が発生しました。"},
      {Path("gone/x.url"), "エラー：\n" + Path("gone/x.url") + " には無効なﾊﾟｽが含まれています。"},
  };
  BKItem item;
  item.m_strURL = "new";
  for (const Case& c : cases) {
    m_messages.Clear();
    EXPECT_FALSE(item.Write(c.path));
    ASSERT_EQ(m_messages.Entries().size(), 1u) << c.path;
    EXPECT_EQ(m_messages.Entries()[0].text, c.message);
    EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::stop);
  }
  EXPECT_EQ(m_home.ReadFile(Rel("ro.url")), old);
  EXPECT_EQ(m_home.ReadFile(Rel("locked.url")), old);
  // Writing does not create a missing folder.
  EXPECT_FALSE(fs::exists(Path("gone")));
  EXPECT_EQ(FolderEntries(m_home.BookMark()), (std::set<std::string>{"ro.url", "locked.url"}));
}

// A write that fails half-way (here: the file size limit) must keep the old
// item intact, and must not leave a new empty item or a temporary file behind.
TEST_F(ItemTest, FailedWriteKeepsTheEarlierItem) {
  const std::string old = "[InternetShortcut]\r\nURL=old\r\n";
  m_home.WriteFile(Rel("keep.url"), old);
  BKItem item;
  // The URL alone is 219 bytes, well over the limit of 64 set below, so the write can't complete.
  item.m_strURL = "http://example.com/" + std::string(200, 'x');

  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Lowers the soft limit only; the hard limit stays, so the old value can be set again
  // afterwards.
  small.rlim_cur = 64;
  // Going over the limit raises SIGXFSZ, which would end the test program. When it is ignored, the
  // write call fails with an error instead.
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  // The limit holds for the whole process, test output to files included, so the results are kept
  // and checked after it is lifted.
  bool replaced = item.Write(Path("keep.url"));
  bool created = item.Write(Path("new.url"));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(replaced);
  EXPECT_FALSE(created);
  EXPECT_EQ(m_home.ReadFile(Rel("keep.url")), old);
  // Neither new.url nor a temporary file may remain.
  EXPECT_EQ(FolderEntries(m_home.BookMark()), std::set<std::string>{"keep.url"});
  ASSERT_EQ(m_messages.Entries().size(), 2u);
  // Write failures show "エラー" directly followed by the description of the target.
  EXPECT_EQ(m_messages.Entries()[0].text,
            "エラー" + Path("keep.url") + " へのｱｸｾｽ中に不明なｴﾗｰが発生しました。");
  EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::stop);
}

TEST_F(ItemTest, ReplacingKeepsTheFileMode) {
  m_home.WriteFile(Rel("p.url"), "[InternetShortcut]\r\n");
  // A mode that a newly created file would hardly get by default, so it survives only if the
  // writer carries it over to the replacement.
  chmod(Path("p.url").c_str(), 0640);
  BKItem item;
  ASSERT_TRUE(item.Write(Path("p.url")));
  struct stat st;
  ASSERT_EQ(stat(Path("p.url").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ItemTest, ClassifyLineTakesTheValue) {
  // rest is what the line holds after the call. For a known key that is the value alone; a section
  // line or any other line stays whole. "URL" without "=" and "BASEURL=x" are not the URL key.
  struct Case {
    const char* line;
    BKLineKind kind;
    const char* rest;
  };
  const Case cases[] = {
      {"[InternetShortcut]", BKL_SECTION, "[InternetShortcut]"},
      {"Url=Http://X", BKL_URL, "Http://X"},
      {"last_update=2000/01/01 00:00:00", BKL_LAST_UPDATE, "2000/01/01 00:00:00"},
      {"SEARCH_TAISYO=1", BKL_SEARCH_TAISYO, "1"},
      {"COMMENT=", BKL_COMMENT, ""},
      {"SEARCHED_STATUS=err", BKL_SEARCHED_STATUS, "err"},
      {"", BKL_OTHER, ""},
      {"URL", BKL_OTHER, "URL"},
      {"BASEURL=x", BKL_OTHER, "BASEURL=x"},
  };
  for (const Case& c : cases) {
    // ClassifyLine changes its argument, so it gets a copy.
    std::string line = c.line;
    EXPECT_EQ(BKItem::ClassifyLine(line), c.kind) << c.line;
    EXPECT_EQ(line, c.rest) << c.line;
  }
}

}  // namespace
