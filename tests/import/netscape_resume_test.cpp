// A resumed import with the record an interrupted one kept: what the record
// vouches for is named again without being read, what was written after its
// last line is found by name, and a record that no longer fits the file or
// the destination is not used.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "import/netscape_importer.h"
#include "store/doc.h"
#include "store/item.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Every item below dir by relative path → its URL.
std::map<std::string, std::string> Items(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    BKItem item;
    EXPECT_TRUE(item.Read(e.path().string())) << e.path();
    out[fs::relative(e.path(), dir).string()] = item.m_strURL;
  }
  return out;
}

// Three folders of 40 links; every fourth link of a folder is titled "Same",
// so that numbered names ("Same (2)") run through the whole folder.
std::string BookmarkFile(int extraLinks = 0) {
  std::string file = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
  for (int f = 0; f < 3; ++f) {
    file += "<DT><H3>F" + std::to_string(f) + "</H3>\n<DL><p>\n";
    for (int i = 0; i < 40 + (f == 2 ? extraLinks : 0); ++i) {
      const std::string title = i % 4 == 0 ? "Same" : "L" + std::to_string(i);
      file += "<DT><A HREF=\"http://h/" + std::to_string(f) + "/" + std::to_string(i) + "\">" +
              title + "</A>\n";
    }
    file += "</DL><p>\n";
  }
  return file + "</DL><p>\n";
}

constexpr int kLinks = 120;

class NetscapeResume : public ::testing::Test {
 protected:
  NetscapeResume() {
    m_home.MakeDir("Data/BookMark/Dest");
    m_home.WriteFile("bookmarks.html", BookmarkFile());
  }

  // One run; stopAfter: lines read before a stop, -1 for none.
  BKImportCounts Run(bool resume, int stopAfter = -1, bool* stopped = nullptr) {
    BKNetscapeImporter importer("BookMark\\Dest", m_doc, resume);
    importer.KeepRecord(RecordDir());
    int lines = 0;
    if (stopAfter >= 0) importer.SetStopCheck([&] { return lines++ >= stopAfter; });
    const bool read = importer.Import(m_home.Dir() + "/bookmarks.html");
    EXPECT_EQ(read, stopAfter < 0 || !importer.Stopped());
    if (stopped) *stopped = importer.Stopped();
    return importer.Counts();
  }
  std::string RecordDir() const { return m_home.Dir() + "/state"; }
  // The record's file (the state folder holds no other); empty when there is none.
  std::string RecordFile() const {
    if (!fs::exists(RecordDir())) return "";
    for (const auto& e : fs::directory_iterator(RecordDir())) return e.path().string();
    return "";
  }
  std::string Record() const {
    const std::string path = RecordFile();
    return path.empty() ? "" : m_home.ReadFile(fs::relative(path, m_home.Dir()).string());
  }
  std::string Dest() const { return m_home.BookMark() + "/Dest"; }
  void WriteItem(const std::string& rel, const std::string& url) {
    BKItem item;
    item.m_strURL = url;
    ASSERT_TRUE(m_doc.WriteItem("BookMark\\Dest\\" + rel, item));
  }
  // The complete import, made once in a second destination.
  std::map<std::string, std::string> Whole() {
    m_home.MakeDir("Data/BookMark/Whole");
    BKNetscapeImporter importer("BookMark\\Whole", m_doc);
    EXPECT_TRUE(importer.Import(m_home.Dir() + "/bookmarks.html"));
    return Items(m_home.BookMark() + "/Whole");
  }

  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(NetscapeResume, RecordedLinksAreNamedAgainWithoutBeingRead) {
  const auto whole = Whole();
  ASSERT_EQ(whole.size(), size_t{kLinks});
  const BKImportCounts first = Run(false, 70);
  ASSERT_GT(first.m_nItems, 40);
  ASSERT_LT(first.m_nItems, kLinks);
  EXPECT_NE(Record().find("\"links\":" + std::to_string(first.m_nItems)), std::string::npos)
      << Record();

  // An early item changed since: read, it would be taken for someone else's
  // and the link written once more beside it.
  ASSERT_TRUE(whole.count("F0/Same (2).url"));
  WriteItem("F0\\Same (2)", "http://changed/");

  const BKImportCounts resumed = Run(true);
  EXPECT_EQ(resumed.m_nKept, first.m_nItems);
  EXPECT_EQ(resumed.m_nItems, kLinks - first.m_nItems);
  EXPECT_EQ(resumed.m_nFailed, 0);
  auto expected = whole;
  expected["F0/Same (2).url"] = "http://changed/";
  EXPECT_EQ(Items(Dest()), expected);
  EXPECT_EQ(Record(), "");  // complete: the record is gone
}

// A kill after items were named but before the record said so: the resumed
// run finds them under the names it gives, and numbers a link beside an item
// that is not the import's. From then on its names depend on the disk, and
// the record says so: the run after it reads every item.
TEST_F(NetscapeResume, ItemsWrittenAfterTheLastRecordLineAreFoundByName) {
  const auto whole = Whole();
  const BKImportCounts first = Run(false, 70);
  // What a kill leaves: the record's header and no whole line vouching for a link.
  const std::string record = Record();
  std::ofstream(RecordFile(), std::ios::trunc)
      << record.substr(0, record.find('\n') + 1) << "{\"links\":6";
  // Not the import's: where the 31st link of F1 and the 22nd of F2 go.
  m_home.MakeDir("Data/BookMark/Dest/F2");
  WriteItem("F1\\L30", "http://mine/");
  WriteItem("F2\\L21", "http://mine/too");

  // Stopped between the two.
  bool stopped = false;
  const BKImportCounts second = Run(true, 100, &stopped);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(second.m_nKept, first.m_nItems);
  EXPECT_NE(Record().find("\"diverged\":true"), std::string::npos) << Record();

  const BKImportCounts third = Run(true);
  EXPECT_EQ(third.m_nFailed, 0);
  EXPECT_EQ(third.m_nKept, first.m_nItems + second.m_nItems);
  EXPECT_EQ(third.m_nKept + third.m_nItems, kLinks);
  auto expected = whole;
  expected["F1/L30.url"] = "http://mine/";
  expected["F1/L30 (2).url"] = whole.at("F1/L30.url");
  expected["F2/L21.url"] = "http://mine/too";
  expected["F2/L21 (2).url"] = whole.at("F2/L21.url");
  EXPECT_EQ(Items(Dest()), expected);
  EXPECT_EQ(Record(), "");
}

// Trusted, these records would skip links that are not there, or name links
// of another file as if they were.
TEST_F(NetscapeResume, ARecordThatNoLongerFitsIsNotUsed) {
  const struct {
    const char* name;
    std::function<void()> change;
    int extraLinks;
  } rows[] = {
      // The last recorded item is in F2.
      {"destination partly emptied", [this] { fs::remove_all(Dest() + "/F2"); }, 0},
      {"file changed", [this] { m_home.WriteFile("bookmarks.html", BookmarkFile(5)); }, 5},
  };
  BKMessageRecorder messages;  // nothing to tell: the import just reads the folder
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(Dest());
    fs::remove_all(m_home.BookMark() + "/Whole");
    fs::remove_all(RecordDir());
    m_home.MakeDir("Data/BookMark/Dest");
    m_home.WriteFile("bookmarks.html", BookmarkFile());
    const BKImportCounts first = Run(false, 100);
    ASSERT_GT(first.m_nItems, 80);
    ASSERT_NE(Record().find("\"links\":"), std::string::npos);
    row.change();
    const BKImportCounts resumed = Run(true);
    EXPECT_EQ(resumed.m_nFailed, 0);
    EXPECT_EQ(Items(Dest()), Whole());
    EXPECT_EQ(resumed.m_nKept + resumed.m_nItems, kLinks + row.extraLinks);
    EXPECT_EQ(Record(), "");
    EXPECT_TRUE(messages.Texts().empty());
  }
}

}  // namespace
