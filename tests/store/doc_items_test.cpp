/*
 * Runs a document object against a temporary home folder and checks how items, each kept as one
 * .url file, are listed, written, read, updated and deleted. Calls on m_doc name an item with
 * backslashes and no extension, while the fixture touches the real file behind it directly, so a
 * test can set up or disturb files without the code under test. Failures come back as return
 * values, and a recorder shows which of them also gave a message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "app/message.h"
#include "store/doc.h"
#include "store/file_update.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string ItemText(const std::string& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; }

class DocItemsTest : public ::testing::Test {
 protected:
  // Must stay above m_doc: members are built in declaration order, and m_doc takes its folder from
  // this one.
  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(DocItemsTest, ListingReadsOnlyItemFilesInNameOrder) {
  BKItemList items;
  ASSERT_TRUE(m_doc.ReadFolderItems("BookMark", items));  // an empty root
  EXPECT_TRUE(items.empty());

  // Created out of order and in mixed case: the listing ignores case, so b comes between A and C,
  // where byte order would give A, C, b.
  m_home.WriteFile("Data/BookMark/F/b.url", ItemText("http://b/"));
  m_home.WriteFile("Data/BookMark/F/A.url", ItemText("http://a/"));
  m_home.WriteFile("Data/BookMark/F/C.URL", ItemText("http://c/"));
  // The right extension is not enough: without the section line the file is skipped, and no
  // message is given.
  m_home.WriteFile("Data/BookMark/F/nosection.url", "URL=http://n/\r\n");
  m_home.WriteFile("Data/BookMark/F/Foo.url.txt", ItemText("http://t/"));
  m_home.MakeDir("Data/BookMark/F/X.url");
  ASSERT_EQ(mkfifo((m_home.BookMark() + "/F/fifo.url").c_str(), 0644), 0);  // would block a read
  // The target is relative to the link's own folder. The item takes its title from the link and
  // its URL from A.url.
  fs::create_symlink("A.url", m_home.BookMark() + "/F/link.url");
  m_home.MakeDir("Data/BookMark/F/Sub");
  m_home.WriteFile("Data/BookMark/F/Sub/deep.url", ItemText("http://d/"));
  BKMessageRecorder recorder;
  items.push_back(BKItem{});  // the list is appended to
  ASSERT_TRUE(m_doc.ReadFolderItems("BookMark\\F", items));
  Strings titles, urls;
  for (const BKItem& item : items) {
    titles.push_back(item.m_strTitle);
    urls.push_back(item.m_strURL);
  }
  EXPECT_EQ(titles, (Strings{"", "A", "b", "C", "link"}));
  EXPECT_EQ(urls, (Strings{"", "http://a/", "http://b/", "http://c/", "http://a/"}));
  // Only regular files (or links to them) are items; nothing else is opened or reported.
  EXPECT_TRUE(recorder.Texts().empty());

  EXPECT_FALSE(m_doc.ReadFolderItems("BookMark\\missing", items));
  EXPECT_FALSE(m_doc.ReadFolderItems("BookMark\\" + std::string(300, 'x'), items));
}

TEST_F(DocItemsTest, WriteReadInfoAndDelete) {
  // The title stays unset: the path alone names the file, and the read below gets the title back
  // from there.
  BKItem item;
  item.m_strURL = "http://example.com/";
  item.m_strComment = "メモ";
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\表示", item));
  item.m_strURL = "http://example.com/2";
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\表示", item));  // replaces the file
  BKItem read;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\表示", read));
  EXPECT_EQ(read.m_strTitle, "表示");
  EXPECT_EQ(read.m_strURL, "http://example.com/2");
  EXPECT_EQ(read.m_strComment, "メモ");

  time_t created = 0;
  std::string full;
  uint32_t size = 0;
  ASSERT_TRUE(m_doc.GetItemFileInfo("BookMark\\表示", created, full, size));
  EXPECT_EQ(full, m_home.BookMark() + "/表示.url");
  EXPECT_EQ(size, fs::file_size(full));
  EXPECT_LE(created, time(nullptr) + 5);
  // A created still at its initial 0 would pass the upper bound but fails here.
  EXPECT_GT(created, time(nullptr) - 3600);

  BKMessageRecorder recorder;
  EXPECT_TRUE(m_doc.DeleteItem("BookMark\\表示"));
  EXPECT_FALSE(fs::exists(full));
  EXPECT_TRUE(recorder.Texts().empty());
  // The file is gone now, so this delete fails and leaves exactly one message, naming the full
  // path obtained above.
  EXPECT_FALSE(m_doc.DeleteItem("BookMark\\表示"));
  ASSERT_EQ(recorder.Entries().size(), 1u);
  EXPECT_EQ(recorder.Entries()[0].text, "エラー" + full + " が見つかりませんでした。");
  EXPECT_EQ(recorder.Entries()[0].icon, BKIcon::stop);

  full.clear();
  EXPECT_FALSE(m_doc.GetItemFileInfo("BookMark\\表示", created, full, size));
  EXPECT_EQ(full, m_home.BookMark() + "/表示.url");  // set in any case
}

// A survey lists a folder and writes its results later; whatever happened to
// an item in between is kept. The change is the survey's: time and status,
// nothing for an item that is no survey target.
TEST_F(DocItemsTest, UpdateKeepsWhatHappenedSinceTheListing) {
  const std::string listed =
      "[InternetShortcut]\r\nURL=http://127.0.0.1/p\r\nIconFile=x.ico\r\nLAST_UPDATE=\r\n"
      "COMMENT=old\r\nSEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\n";
  const std::string edited =
      "[InternetShortcut]\r\nURL=http://127.0.0.1/p\r\nIconFile=x.ico\r\nLAST_UPDATE=\r\n"
      "COMMENT=edited\r\nSEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\nX-Added=1\r\n";
  // This is edited with the two survey values filled in where their empty lines stood. COMMENT and
  // X-Added come from the file as it is at the update, not from the listing.
  const std::string surveyed =
      "[InternetShortcut]\r\nURL=http://127.0.0.1/p\r\nIconFile=x.ico\r\n"
      "LAST_UPDATE=2024/01/02 03:04:05\r\nCOMMENT=edited\r\nSEARCHED_STATUS=Error\r\n"
      "SEARCH_TAISYO=1\r\nX-Added=1\r\n";
  const std::string off = "[InternetShortcut]\r\nURL=http://127.0.0.1/p\r\nSEARCH_TAISYO=0\r\n";
  const std::string item = "Data/BookMark/F/p.url";
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    BKItemUpdate result;
    const std::string* bytes;  // afterwards; null: no file
    size_t messages;
  };
  const Case cases[] = {
      {"edited", [&] { m_home.WriteFile(item, edited); }, BKItemUpdate::written, &surveyed, 0},
      {"no target any more", [&] { m_home.WriteFile(item, off); }, BKItemUpdate::unchanged, &off,
       0},
      {"deleted", [&] { fs::remove(m_home.Dir() + "/" + item); }, BKItemUpdate::vanished, nullptr,
       0},
      {"renamed", [&] { fs::rename(m_home.Dir() + "/" + item, m_home.BookMark() + "/F/q.url"); },
       BKItemUpdate::vanished, nullptr, 0},
      {"folder deleted", [&] { fs::remove_all(m_home.BookMark() + "/F"); }, BKItemUpdate::vanished,
       nullptr, 0},
      {"read-only", [&] { chmod((m_home.Dir() + "/" + item).c_str(), 0444); }, BKItemUpdate::failed,
       &listed, 1},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh folder, which also clears away what an earlier one left, such
    // as q.url.
    fs::remove_all(m_home.BookMark() + "/F");
    m_home.WriteFile(item, listed);
    BKItemList items;
    ASSERT_TRUE(m_doc.ReadFolderItems("BookMark\\F", items));
    ASSERT_EQ(items.size(), 1u);
    c.meanwhile();
    BKMessageRecorder recorder;
    // The callback gets the record as the file holds it now: with SEARCH_TAISYO=0 written
    // meanwhile it returns false and the file stays as it is, though the listing still saw 1.
    const BKItemUpdate result = m_doc.UpdateItem("BookMark\\F\\p", [](BKItem& record) {
      if (!record.m_bSearchTaisyo) return false;
      // Becomes 2024/01/02 03:04:05: the 2 is the day, and neither the 0 before it nor the last
      // one shows in the text.
      record.m_stLastUpdate = BKDateTime{2024, 1, 0, 2, 3, 4, 5, 0};
      record.m_strSearchedStatus = "Error";
      return true;
    });
    EXPECT_EQ(result, c.result) << c.what;
    const bool exists = fs::exists(m_home.Dir() + "/" + item);
    EXPECT_EQ(exists, c.bytes != nullptr) << c.what;
    // The check above does not end the test, so a file that should be gone must not lead to
    // reading through a null bytes.
    if (exists && c.bytes) {
      EXPECT_EQ(m_home.ReadFile(item), *c.bytes) << c.what;
    }
    EXPECT_EQ(recorder.Texts().size(), c.messages) << c.what;
  }
}

TEST_F(DocItemsTest, UpdateInABatchIsInPlaceAfterTheCommit) {
  m_home.WriteFile("Data/BookMark/p.url", "[InternetShortcut]\r\nURL=u\r\nIconIndex=0\r\n");
  BKWriteBatch batch;
  const auto setComment = [](BKItem& item) {
    item.m_strComment = "c";
    return true;
  };
  // Here written means that the batch has taken the change; the file is read back after Finish has
  // placed it.
  EXPECT_EQ(m_doc.UpdateItem("BookMark\\p", setComment, &batch), BKItemUpdate::written);
  ASSERT_TRUE(batch.Finish());
  EXPECT_EQ(m_home.ReadFile("Data/BookMark/p.url"),
            "[InternetShortcut]\r\nURL=u\r\nCOMMENT=c\r\nIconIndex=0\r\n");
  // Two ways to unchanged: the callback returns true but sets the comment the file already has, or
  // it returns false.
  EXPECT_EQ(m_doc.UpdateItem("BookMark\\p", setComment), BKItemUpdate::unchanged);
  EXPECT_EQ(m_doc.UpdateItem("BookMark\\p", [](BKItem&) { return false; }),
            BKItemUpdate::unchanged);
}

}  // namespace
