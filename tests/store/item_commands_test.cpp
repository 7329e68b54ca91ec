/*
 * Runs the commands on selected items (change a field, apply property edits, delete, create)
 * against real .url files in a temporary home. Each test compares up to four things: the result,
 * the messages, the rows reported through the callback and the files left on disk. A selection
 * carries titles, and the index given to the callback is the position in them. A rename writes the
 * new title back into the selection, which is how the edits after it find the file.
 */
#include "store/item_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "store/file_error.h"
#include "support/message_recorder.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using Titles = std::vector<std::string>;
// What the list would show: (index in the titles, field, text or flag).
using Shown = std::vector<std::tuple<size_t, BKItemField, std::string>>;

const char kFolder[] = "BookMark\\F";

class StoreItemCommandsTest : public ::testing::Test {
 protected:
  // The items start with the search flag at 0, so that a test which sets it to 1 can tell a
  // written file from an untouched one.
  void SetUp() override {
    m_home.MakeFolder(kFolder);
    for (const char* title : {"a", "b", "c"}) {
      BKItem item;
      item.m_strURL = std::string("http://127.0.0.1/") + title;
      item.m_bSearchTaisyo = 0;
      ASSERT_TRUE(m_doc.WriteItem(std::string(kFolder) + "\\" + title, item));
    }
  }
  BKItemSelection Selection(Titles titles) const { return {true, kFolder, std::move(titles)}; }
  // The returned callback holds a pointer to the fixture, so it must not outlive the test. Flags
  // are stored as "1" or "0" so that they fit the same tuple as the texts.
  BKItemShown Recorder() {
    return [this](size_t index, BKItemField field, const BKFieldValue& value) {
      m_shown.emplace_back(
          index, field,
          field == BKItemField::target ? (value.m_bFlag ? "1" : "0") : value.m_strText);
    };
  }
  BKItem Read(const std::string& title) const {
    BKItem item;
    // A failed read is recorded as a test failure, but the test goes on with a default item.
    EXPECT_TRUE(m_doc.ReadItem(std::string(kFolder) + "\\" + title, item)) << title;
    return item;
  }
  // The message of a file that is not there ("エラー：\n" for a read, "エラー" for a delete).
  std::string NotFound(const std::string& head, const std::string& title) const {
    // Builds the expected text through BKFileError itself, so these tests check which error is
    // told and for which full path, not the wording of the description.
    BKFileError error;
    error.m_cause = BKFileCause::fileNotFound;
    error.m_strFileName = m_doc.ItemFullPath(std::string(kFolder) + "\\" + title);
    return head + error.Description();
  }
  bool Exists(const std::string& title) const {
    return fs::exists(m_home.Folder(kFolder) + "/" + title + ".url");
  }

  BKTempHome m_home;
  BKMessageRecorder m_messages;
  CBKDoc m_doc{m_home.DataDir()};
  Shown m_shown;
};

// The first row lacks both an item and a folder and gets the message about the item, which shows
// that this check comes first. The second has a title but no folder.
TEST_F(StoreItemCommandsTest, EveryCommandFirstWantsAnItemThenAFolder) {
  const BKFieldValue on = BKFieldValue::Flag(true);
  struct Case {
    BKItemSelection selection;
    BKItemsResult result;
    Texts texts;
  } cases[] = {
      {{false, "", {}}, BKItemsResult::noneSelected, {"変更するアイテムを指定して下さい"}},
      {{false, "", {"a"}}, BKItemsResult::noFolder, {"ﾌｫﾙﾀﾞが選択されていません"}},
  };
  for (Case& c : cases) {
    m_messages.Clear();
    EXPECT_EQ(BKChangeItems(m_doc, c.selection, BKItemField::target, on, Recorder()), c.result);
    EXPECT_EQ(m_messages.Texts(), c.texts);
  }
  m_messages.Clear();
  // A folder without titles is still noneSelected, and deleting has its own wording for it.
  EXPECT_EQ(BKDeleteItems(m_doc, {true, kFolder, {}}), BKItemsResult::noneSelected);
  EXPECT_EQ(m_messages.Texts(), Texts{"削除するアイテムを指定して下さい"});
  EXPECT_TRUE(m_shown.empty());
  EXPECT_EQ(Read("a").m_bSearchTaisyo, 0);
}

// An item that cannot be read is told of and skipped, and the command still ends with done. The
// callback gets indexes 0 and 2: "gone" keeps its place 1 in the titles, so the numbers match the
// rows of the list.
TEST_F(StoreItemCommandsTest, MarkingGoesThroughEveryItemAndTellsOfOneThatHasGone) {
  BKItemSelection selection = Selection({"a", "gone", "c"});
  EXPECT_EQ(
      BKChangeItems(m_doc, selection, BKItemField::target, BKFieldValue::Flag(true), Recorder()),
      BKItemsResult::done);
  EXPECT_EQ(m_shown, (Shown{{0, BKItemField::target, "1"}, {2, BKItemField::target, "1"}}));
  EXPECT_EQ(m_messages.Texts(), Texts{NotFound("エラー：\n", "gone")});
  EXPECT_FALSE(Exists("gone"));  // not made again
  EXPECT_EQ(Read("a").m_bSearchTaisyo, 1);
  EXPECT_EQ(Read("b").m_bSearchTaisyo, 0);
  EXPECT_EQ(Read("c").m_bSearchTaisyo, 1);

  // Already so: nothing to write, but the row still shows the value.
  m_shown.clear();
  // "a" already has the flag at 1 from the call above.
  selection = Selection({"a"});
  EXPECT_EQ(
      BKChangeItems(m_doc, selection, BKItemField::target, BKFieldValue::Flag(true), Recorder()),
      BKItemsResult::done);
  EXPECT_EQ(m_shown, (Shown{{0, BKItemField::target, "1"}}));
}

TEST_F(StoreItemCommandsTest, PropertyEditsRenameFirstAndTheOtherFieldsFollowTheNewFile) {
  BKItemSelection selection = Selection({"a"});
  BKItem before;
  // The record as read is the base for the comparison: the three fields changed below are
  // reported, while the search flag, equal in both records, is not.
  ASSERT_TRUE(BKReadFirstItem(m_doc, selection, before));
  BKItem edits = before;
  edits.m_strTitle = "新しい名前";
  edits.m_strURL = "http://127.0.0.1/new";
  edits.m_strComment = "メモ";
  EXPECT_EQ(BKApplyItemEdits(m_doc, selection, before, edits, Recorder()), BKItemsResult::done);
  // The title has to come first. The file is a.url until the rename, and the URL and comment are
  // then written under the new title.
  EXPECT_EQ(m_shown, (Shown{{0, BKItemField::title, "新しい名前"},
                            {0, BKItemField::url, "http://127.0.0.1/new"},
                            {0, BKItemField::comment, "メモ"}}));
  // The caller's selection follows the rename; with the old title its next command would look for
  // a file that is gone.
  EXPECT_EQ(selection.m_titles, Titles{"新しい名前"});
  EXPECT_FALSE(Exists("a"));
  const BKItem after = Read("新しい名前");
  EXPECT_EQ(after.m_strURL, "http://127.0.0.1/new");
  EXPECT_EQ(after.m_strComment, "メモ");
  EXPECT_TRUE(m_messages.Texts().empty());

  BKItem gone;
  // Only the first title is tried: "b" exists, but the call fails because "gone" comes before it.
  EXPECT_FALSE(BKReadFirstItem(m_doc, Selection({"gone", "b"}), gone));
  ASSERT_FALSE(m_messages.Texts().empty());
  EXPECT_EQ(m_messages.Texts().back(), std::string(kFolder) + "\\goneが取得できませんでした");
}

// A title is refused for bad characters, for clashing with another item, or for being given to
// more than one file. The changed URL must then not be written either, and the selection keeps its
// titles. Since nothing changes, each row can start from the same "a".
TEST_F(StoreItemCommandsTest, RefusedTitleStopsTheEditsThatFollowIt) {
  struct Case {
    Titles titles;
    std::string title;
  } cases[] = {
      {{"a"}, "x?y"},       // not a name
      {{"a"}, "B"},         // another item's, letter case not counting
      {{"a", "c"}, "one"},  // one title for two files
  };
  for (const Case& c : cases) {
    m_messages.Clear();
    BKItemSelection selection = Selection(c.titles);
    const BKItem before = Read("a");
    BKItem edits = before;
    edits.m_strTitle = c.title;
    edits.m_strURL = "http://127.0.0.1/changed";
    EXPECT_EQ(BKApplyItemEdits(m_doc, selection, before, edits, Recorder()), BKItemsResult::refused)
        << c.title;
    EXPECT_EQ(m_messages.Texts(), Texts{"ｱｲﾃﾑが変更できません"}) << c.title;
    EXPECT_EQ(selection.m_titles, c.titles);
    EXPECT_EQ(Read("a").m_strURL, "http://127.0.0.1/a");
  }
  // Nothing was changed in any row, so the callback must not have run.
  EXPECT_TRUE(m_shown.empty());
}

// A missing file in the middle does not end the run: "c" comes after "gone" and is still deleted.
TEST_F(StoreItemCommandsTest, DeleteRemovesEveryFileItCanAndTellsOfTheRest) {
  EXPECT_EQ(BKDeleteItems(m_doc, Selection({"a", "gone", "c"})), BKItemsResult::done);
  EXPECT_FALSE(Exists("a"));
  EXPECT_TRUE(Exists("b"));
  EXPECT_FALSE(Exists("c"));
  EXPECT_EQ(m_messages.Texts(), Texts{NotFound("エラー", "gone")});
}

// The caller passes the title of the listed item that would be replaced, or an empty one if there
// is none. A bad name is refused without a question. On cancel the old file stays and no new one
// is made; on ok the new file takes its place. The rows build on each other: "a" survives the
// first two and is gone after the third.
TEST_F(StoreItemCommandsTest, NewItemAsksBeforeTakingThePlaceOfAListedOne) {
  const std::string question = "同名のアイテムが存在します。上書きしますか？";
  struct Case {
    std::string title, sameTitle;
    BKAnswer answer;
    BKNewItemResult result;
    Texts texts;
    bool aAfter;  // a.url there after the case
  } cases[] = {
      {"x?y",
       "",
       BKAnswer::ok,
       BKNewItemResult::invalidName,
       {std::string(BKInvalidNameChars) + "はアイテム名に使用できません"},
       true},
      {"A", "a", BKAnswer::cancel, BKNewItemResult::declined, {question}, true},
      {"A", "a", BKAnswer::ok, BKNewItemResult::created, {question}, false},
      {"new", "", BKAnswer::ok, BKNewItemResult::created, {}, false},  // "a" went before
  };
  for (const Case& c : cases) {
    m_messages.Clear();
    m_messages.QueueAnswer(c.answer);
    BKItem item;
    item.m_strTitle = c.title;
    item.m_strURL = "http://127.0.0.1/new";
    EXPECT_EQ(BKCreateItem(m_doc, kFolder, item, c.sameTitle), c.result) << c.title;
    EXPECT_EQ(m_messages.Texts(), c.texts) << c.title;
    EXPECT_EQ(Exists("a"), c.aAfter) << c.title;
    // Needs a file system that minds letter case, since "A" must be absent while "a" is still
    // there.
    EXPECT_EQ(Exists(c.title), c.result == BKNewItemResult::created) << c.title;
  }
  EXPECT_EQ(Read("A").m_strURL, "http://127.0.0.1/new");

  // A failed write leaves the item it would have replaced.
  m_messages.Clear();
  BKItem item;
  // Too long for a file name, so the write fails after the name has passed the character check.
  // "b" must still exist afterwards: the old file may go only once the new one is written.
  item.m_strTitle = std::string(300, 'x');
  EXPECT_EQ(BKCreateItem(m_doc, kFolder, item, "b"), BKNewItemResult::writeFailed);
  ASSERT_FALSE(m_messages.Texts().empty());
  EXPECT_EQ(m_messages.Texts().back(), "ｱｲﾃﾑを作成できませんでした");
  EXPECT_TRUE(Exists("b"));
}

}  // namespace
