#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/message.h"
#include "store/doc.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string ItemText(const std::string& url) {
  return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

class DocItemsTest : public ::testing::Test {
 protected:
  BKTempHome m_home;
  CBKDoc m_doc;
};

TEST_F(DocItemsTest, ListingReadsOnlyItemFilesInNameOrder) {
  BKItemList items;
  ASSERT_TRUE(m_doc.ReadFolderItems("BookMark", items));  // an empty root
  EXPECT_TRUE(items.empty());

  m_home.WriteFile("Data/BookMark/F/b.url", ItemText("http://b/"));
  m_home.WriteFile("Data/BookMark/F/A.url", ItemText("http://a/"));
  m_home.WriteFile("Data/BookMark/F/C.URL", ItemText("http://c/"));
  m_home.WriteFile("Data/BookMark/F/nosection.url", "URL=http://n/\r\n");
  m_home.WriteFile("Data/BookMark/F/Foo.url.txt", ItemText("http://t/"));
  m_home.MakeDir("Data/BookMark/F/X.url");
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
  EXPECT_EQ(titles, (Strings{"", "A", "b", "C"}));
  EXPECT_EQ(urls, (Strings{"", "http://a/", "http://b/", "http://c/"}));
  // Only the directory named like an item is reported; the file without a section is not.
  ASSERT_EQ(recorder.Texts().size(), 1u);
  EXPECT_NE(recorder.Texts()[0].find("X.url"), std::string::npos);

  EXPECT_FALSE(m_doc.ReadFolderItems("BookMark\\missing", items));
  EXPECT_FALSE(m_doc.ReadFolderItems("BookMark\\" + std::string(300, 'x'), items));
}

TEST_F(DocItemsTest, WriteReadInfoAndDelete) {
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
  EXPECT_GT(created, time(nullptr) - 3600);

  BKMessageRecorder recorder;
  EXPECT_TRUE(m_doc.DeleteItem("BookMark\\表示"));
  EXPECT_FALSE(fs::exists(full));
  EXPECT_TRUE(recorder.Texts().empty());
  EXPECT_FALSE(m_doc.DeleteItem("BookMark\\表示"));
  ASSERT_EQ(recorder.Entries().size(), 1u);
  EXPECT_EQ(recorder.Entries()[0].text, "エラー" + full + " が見つかりませんでした。");
  EXPECT_EQ(recorder.Entries()[0].icon, BKIcon::stop);

  full.clear();
  EXPECT_FALSE(m_doc.GetItemFileInfo("BookMark\\表示", created, full, size));
  EXPECT_EQ(full, m_home.BookMark() + "/表示.url");  // set in any case
}

}  // namespace
