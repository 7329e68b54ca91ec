/*
 * Checks how an item file gets a new title through BKRenameItem, and how BKRemoveReplacedItem
 * drops the file that a new one has replaced. The tests work on real files in a temporary data
 * folder and judge by the result code, the exact list of file names, the bytes of the files and
 * the messages shown. Together they hold the rule that a refused or failed rename leaves the old
 * file as it was.
 */
#include "store/item_rename.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/message.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// The document takes folders with backslashes; on disk this one is Data/BookMark/F.
const char kFolder[] = "BookMark\\F";

class ItemRenameTest : public ::testing::Test {
 protected:
  void SetUp() override { m_home.MakeDir("Data/BookMark/F"); }

  // Fills the fields with values unlike those of a fresh item, so that comparing bytes after a
  // rename shows if one was dropped or reset.
  void Write(const std::string& title, const std::string& url, const std::string& comment = "") {
    BKItem item;
    item.m_strURL = url;
    item.m_strComment = comment;
    item.m_bSearchTaisyo = 0;
    item.m_stLastUpdate = BKDateTime{2001, 2, 0, 3, 4, 5, 6, 0};
    item.m_strSearchedStatus = "Error:ﾀｲﾑｱｳﾄ";
    ASSERT_TRUE(m_doc.WriteItem(std::string(kFolder) + "\\" + title, item));
  }
  // Lists the names as spelled on disk, so a wrong letter case or a leftover file fails the
  // comparison.
  Names Files() const {
    Names names;
    for (const auto& e : fs::directory_iterator(m_home.BookMark() + "/F"))
      names.insert(e.path().filename().string());
    return names;
  }
  std::string Bytes(const std::string& name) const {
    return m_home.ReadFile("Data/BookMark/F/" + name);
  }

  BKTempHome m_home;
  BKMessageRecorder m_messages;
  // Built from m_home, so it must be declared after it.
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(ItemRenameTest, MovesTheWholeItemToTheNewTitle) {
  Write("old", "http://127.0.0.1/a", "メモ");
  const std::string before = Bytes("old.url");
  EXPECT_EQ(BKRenameItem(m_doc, kFolder, "old", "新しい名前"), BKRenameResult::renamed);
  EXPECT_EQ(Files(), (Names{"新しい名前.url"}));
  EXPECT_EQ(Bytes("新しい名前.url"), before);  // URL, time, comment, status, flag all kept

  EXPECT_EQ(BKRenameItem(m_doc, kFolder, "新しい名前", "新しい名前"), BKRenameResult::unchanged);

  // Lines and sections of other programs move with it, byte for byte.
  const std::string favourite =
      "[DEFAULT]\nBASEURL=http://127.0.0.1/\n[InternetShortcut]\nURL=http://127.0.0.1/f\n"
      "IconFile=f.ico\nCOMMENT=a\xA0z\n[{000214A0-0000-0000-C000-000000000046}]\nProp3=19,11";
  // With LF line ends, no final line break and keys that an item has no field for, this file would
  // change if the rename parsed it and wrote it anew.
  m_home.WriteFile("Data/BookMark/F/fav.url", favourite);
  EXPECT_EQ(BKRenameItem(m_doc, kFolder, "fav", "お気に入り"), BKRenameResult::renamed);
  EXPECT_EQ(Bytes("お気に入り.url"), favourite);
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(ItemRenameTest, ChangeOfLetterCaseOnlyIsTheSameItem) {
  Write("abc", "http://127.0.0.1/a");
  const std::string before = Bytes("abc.url");
  // The check for taken titles ignores letter case, so "ABC" matches the item's own file; that
  // match must not count as taken.
  EXPECT_EQ(BKRenameItem(m_doc, kFolder, "abc", "ABC"), BKRenameResult::renamed);
  EXPECT_EQ(Files(), (Names{"ABC.url"}));
  EXPECT_EQ(Bytes("ABC.url"), before);

  // An item with an upper-case extension is its own file, not a taken title.
  const std::string upper = "[InternetShortcut]\r\nURL=http://127.0.0.1/u\r\n";
  m_home.WriteFile("Data/BookMark/F/up.URL", upper);
  // The new name gets the lower-case extension: up.URL becomes UP.url, with the same bytes.
  EXPECT_EQ(BKRenameItem(m_doc, kFolder, "up", "UP"), BKRenameResult::renamed);
  EXPECT_EQ(Files(), (Names{"ABC.url", "UP.url"}));
  EXPECT_EQ(Bytes("UP.url"), upper);
}

TEST_F(ItemRenameTest, TakenOrInvalidTitleIsRefusedAndNothingIsLost) {
  Write("a", "http://127.0.0.1/a");
  Write("B", "http://127.0.0.1/b");
  Write("c", "http://127.0.0.1/c");
  // Makes "d" a taken title although both the letter case and the extension differ from d.url.
  m_home.WriteFile("Data/BookMark/F/D.URL", "[InternetShortcut]\r\nURL=http://127.0.0.1/d\r\n");
  const std::string a = Bytes("a.url"), b = Bytes("B.url");
  struct Case {
    const char* title;
    BKRenameResult result;
  } cases[] = {
      {"B", BKRenameResult::taken},          {"b", BKRenameResult::taken},
      {"d", BKRenameResult::taken},          {"x?y", BKRenameResult::invalidName},
      {"x\\y", BKRenameResult::invalidName}, {"x/y", BKRenameResult::invalidName},
      {"", BKRenameResult::invalidName},
  };
  // Each row tries to rename the same item, so a refusal that moved or removed a.url would spoil
  // the rows after it.
  for (const Case& c : cases)
    EXPECT_EQ(BKRenameItem(m_doc, kFolder, "a", c.title), c.result) << c.title;
  EXPECT_EQ(Files(), (Names{"a.url", "B.url", "c.url", "D.URL"}));
  EXPECT_EQ(Bytes("a.url"), a);
  EXPECT_EQ(Bytes("B.url"), b);
  // A refusal is told by the result alone, without a message.
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(ItemRenameTest, FailedReadOrWriteKeepsTheOldFile) {
  // Without the section line the file does not count as an item, so the rename stops before
  // anything is written.
  m_home.WriteFile("Data/BookMark/F/nosection.url", "URL=http://127.0.0.1/n\r\n");
  EXPECT_EQ(BKRenameItem(m_doc, kFolder, "nosection", "n2"), BKRenameResult::unreadable);
  Write("a", "http://127.0.0.1/a");
  // A file name longer than the system allows: the write fails with its message.
  EXPECT_EQ(BKRenameItem(m_doc, kFolder, "a", std::string(300, 'x')), BKRenameResult::writeFailed);
  // The recorder was not cleared in between, so the unreadable item above showed no message.
  EXPECT_EQ(m_messages.Texts().size(), 1u);
  EXPECT_EQ(Files(), (Names{"a.url", "nosection.url"}));
}

// On a case-insensitive file system both spellings reach one file; a hard link
// stands in for that here. Removing "the old one" would delete the new item.
TEST_F(ItemRenameTest, ReplacedItemIsNotRemovedWhenItIsTheNewFile) {
  Write("Same", "http://127.0.0.1/s");
  const std::string dir = m_home.BookMark() + "/F/";
  ASSERT_EQ(link((dir + "Same.url").c_str(), (dir + "same.url").c_str()), 0);
  // The third argument is the replaced title, the fourth the new one. Leaving the file alone
  // counts as success here.
  EXPECT_TRUE(BKRemoveReplacedItem(m_doc, kFolder, "same", "Same"));
  EXPECT_EQ(Files(), (Names{"Same.url", "same.url"}));
  // With the link gone, the next call compares two different files, and other.url really has to
  // go.
  fs::remove(dir + "same.url");
  Write("other", "http://127.0.0.1/o");
  EXPECT_TRUE(BKRemoveReplacedItem(m_doc, kFolder, "other", "Same"));
  EXPECT_EQ(Files(), (Names{"Same.url"}));
}

}  // namespace
