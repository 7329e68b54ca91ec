// The terminal's import-bookmarks: what it says and its exit status when
// some links cannot be written, and --resume.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/item.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

namespace fs = std::filesystem;

const char* const kSuccess = "ﾌﾞｯｸﾏｰｸの移行に成功しました\n";
const char* const kFailed = "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました";

class ImportBookmarksCli : public ::testing::Test {
 protected:
  ImportBookmarksCli() {
    m_home.WriteFile("bookmarks.html",
                     "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<H1>Menu</H1>\n"
                     "<DL><p>\n"
                     "\t<DT><A HREF=\"http://u1/\">L1</A>\n"
                     "\t<DT><H3>F</H3>\n"
                     "\t<DL><p>\n"
                     "\t\t<DT><A HREF=\"http://u2/\">L2</A>\n"
                     "\t\t<DT><A HREF=\"http://u3/\">L2</A>\n"
                     "\t</DL><p>\n"
                     "</DL><p>\n");
  }
  BKRunResult Import(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", m_home.Dir(), "import-bookmarks",
                               m_home.Dir() + "/bookmarks.html", "--name", "B"});
    return BKVeldrinProcess(m_home, args).Wait();
  }
  std::string Url(const std::string& item) const {
    BKItem read;
    return read.Read(m_home.BookMark() + "/B/Menu/" + item) ? read.m_strURL : "";
  }
  BKTempHome m_home;
};

TEST_F(ImportBookmarksCli, ResumeFinishesAnInterruptedImport) {
  BKRunResult run = Import({});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSuccess);
  // Cut short: the folder and its links are missing.
  fs::remove_all(m_home.BookMark() + "/B/Menu/F");

  run = Import({});  // the destination exists: refused as before
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "同じ名前のﾌｫﾙﾀﾞが既に存在します\n");

  run = Import({"--resume"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSuccess);
  EXPECT_EQ(Url("L1.url"), "http://u1/");
  EXPECT_EQ(Url("F/L2.url"), "http://u2/");
  EXPECT_EQ(Url("F/L2 (2).url"), "http://u3/");
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(m_home.BookMark() + "/B")) {
    files += e.is_regular_file();
  }
  EXPECT_EQ(files, 3u);
}

TEST_F(ImportBookmarksCli, LinksThatCannotBeWrittenAreNoSuccess) {
  // A file where the folder F goes: its two links cannot be written.
  m_home.WriteFile("Data/BookMark/B/Menu/F", "in the way");
  BKRunResult run = Import({"--resume"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(kFailed), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("veldrin: 2 folders or links of the bookmark file could not be written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Url("L1.url"), "http://u1/");  // the rest is imported
}

}  // namespace
