/*
 * Runs the commands that create, check and rename a folder under BookMark\F in a temporary home,
 * and compares the returned result and the messages shown. Most tests are tables of cases: a loop
 * clears the message recorder, calls the command and compares the texts in order. Rows of one
 * table work on the same folders, so an earlier row can change what a later one finds. The
 * directories on disk are checked afterwards, since a result code alone does not prove the change.
 */
#include "store/folder_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/message_recorder.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

const std::string kInvalid = std::string(BKInvalidNameChars) + "はﾌｫﾙﾀﾞ名に使用できません";
const std::string kTooLong = "ﾌｫﾙﾀﾞ名が長すぎます";
const std::string kTaken = "同じ名前のﾌｫﾙﾀﾞが既に存在します";
// Legal in its characters, but 300 bytes is more than the 255 that common Linux file systems allow
// for one name.
const std::string kLong(300, 'x');

// Every case starts from BookMark\F holding the folder A and the folder Have.
class FolderCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home.MakeFolder("BookMark\\F\\A");
    m_home.MakeFolder("BookMark\\F\\Have");
  }
  bool Exists(const std::string& name) const {
    return fs::is_directory(m_home.Folder("BookMark\\F\\" + name));
  }

  // Must stay declared before m_doc, whose initializer calls m_home.DataDir(): members are built
  // in the order of their declaration.
  BKTempHome m_home;
  BKMessageRecorder m_messages;
  CBKDoc m_doc{m_home.DataDir()};
};

// A bad character is reported alone, while a taken or too long name gives two messages, first the
// cause and then the failed creation. With existOk the taken name Have gives done and no message.
TEST_F(FolderCommandsTest, CreateChildFolderSaysWhyInTheOrderOfItsChecks) {
  const std::string haveFull = m_home.Folder("BookMark\\F\\Have");
  struct Case {
    std::string name;
    bool existOk;
    BKFolderResult result;
    Texts texts;
  } cases[] = {
      {"新しいフォルダ", false, BKFolderResult::done, {}},
      {"a:b", false, BKFolderResult::invalidName, {kInvalid}},
      {"Have",
       false,
       BKFolderResult::failed,
       {haveFull + "\nは既に存在します", "ﾌｫﾙﾀﾞHaveは作成できませんでした"}},
      {"Have", true, BKFolderResult::done, {}},  // an import taken up again
      {kLong,
       false,
       BKFolderResult::failed,
       {kTooLong, "ﾌｫﾙﾀﾞ" + kLong + "は作成できませんでした"}},
  };
  for (const Case& c : cases) {
    m_messages.Clear();
    EXPECT_EQ(BKCreateChildFolder(m_doc, "BookMark\\F", c.name, c.existOk), c.result) << c.name;
    EXPECT_EQ(m_messages.Texts(), c.texts) << c.name;
  }
  EXPECT_TRUE(Exists("新しいフォルダ"));
  EXPECT_FALSE(Exists("a:b"));
}

// Here a taken or too long name is refused with a single message. existOk lifts the refusal for
// Have but not the one for the 300-character name.
TEST_F(FolderCommandsTest, CheckNewFolderCreatesNothing) {
  struct Case {
    std::string name;
    bool existOk;
    BKFolderResult result;
    Texts texts;
  } cases[] = {
      {"New", false, BKFolderResult::done, {}},
      {"x?y", true, BKFolderResult::invalidName, {kInvalid}},
      {"Have", false, BKFolderResult::refused, {kTaken}},
      {"Have", true, BKFolderResult::done, {}},
      {kLong, true, BKFolderResult::refused, {kTooLong}},
      {kLong, false, BKFolderResult::refused, {kTooLong}},
  };
  for (const Case& c : cases) {
    m_messages.Clear();
    EXPECT_EQ(BKCheckNewFolder(m_doc, "BookMark\\F", c.name, c.existOk), c.result) << c.name;
    EXPECT_EQ(m_messages.Texts(), c.texts) << c.name;
  }
  EXPECT_FALSE(Exists("New"));
}

TEST_F(FolderCommandsTest, RenameFolderMovesOnlyWhenTheNewNameIsFree) {
  struct Case {
    std::string from, to;
    BKFolderResult result;
    Texts texts;
  } cases[] = {
      {"A", "A", BKFolderResult::unchanged, {}},
      {"A", "x|y", BKFolderResult::invalidName, {kInvalid}},
      {"A", "Have", BKFolderResult::refused, {kTaken, "ﾌｫﾙﾀﾞ名を変更できませんでした"}},
      {"A", kLong, BKFolderResult::refused, {kTooLong, "ﾌｫﾙﾀﾞ名を変更できませんでした"}},
      {"Gone",
       "G2",
       BKFolderResult::failed,
       {"移動元ﾌｫﾙﾀﾞが見つかりません", "ﾃﾞｨｽｸ書き込み中にｴﾗｰが発生しました"}},
      {"A", "a", BKFolderResult::done, {}},  // letter case alone is a real rename
      {"a", "名前", BKFolderResult::done, {}},
  };
  // The order of the rows counts: A becomes a, and a then becomes 名前. The refused and failed rows
  // before them must leave A in place, or the last two would have nothing to rename.
  for (const Case& c : cases) {
    m_messages.Clear();
    EXPECT_EQ(BKRenameFolder(m_doc, "BookMark\\F", c.from, c.to), c.result) << c.to;
    EXPECT_EQ(m_messages.Texts(), c.texts) << c.to;
  }
  EXPECT_TRUE(Exists("名前"));
  EXPECT_TRUE(Exists("Have"));
  EXPECT_FALSE(Exists("A") || Exists("a") || Exists("G2"));
}

TEST_F(FolderCommandsTest, OnlyTheRootsNameStaysAsItIs) {
  EXPECT_TRUE(BKMayRenameFolder("News"));
  EXPECT_TRUE(BKMayRenameFolder("bookmark"));
  // Has to be checked before the refusal below, which adds a message. The name is compared with
  // its letter case, so bookmark passes.
  EXPECT_TRUE(m_messages.Texts().empty());
  EXPECT_FALSE(BKMayRenameFolder("BookMark"));
  EXPECT_EQ(m_messages.Texts(), Texts{"BookMarkは編集出来ません"});
}

}  // namespace
