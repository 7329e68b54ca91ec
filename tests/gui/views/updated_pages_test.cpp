// "更新されたページ" from the last survey's record: a window that has not
// surveyed lists and marks what the record found, opening a page takes it off
// for good, and a survey of the window's own puts its record in place.

#include <wx/listctrl.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/main_window_fixture.h"
#include "support/launch_recorder.h"
#include "survey/survey_record.h"

namespace {

using Strings = std::vector<std::string>;

constexpr BKDateTime kOld{2000, 1, 0, 1, 12, 0, 0, 0};
constexpr BKDateTime kNew{2000, 1, 0, 3, 12, 0, 0, 0};

class UpdatedPagesTest : public BKMainWindowFixture {
 protected:
  std::string RecordPath() { return BKSurveyRecordPath(m_paths); }
  // The record names these items (folder, title, URL) as updated; opened ones
  // as already looked at.
  void Recorded(const std::vector<std::array<std::string, 3>>& items, const Strings& opened = {}) {
    BKSurveyRecord record;
    for (const auto& [folder, title, url] : items) {
      const bool isOpened = std::find(opened.begin(), opened.end(), title) != opened.end();
      record.m_vecItems.push_back({folder, title, url, "", "2000/01/03 12:00:00", isOpened});
    }
    record.m_nUpdated = static_cast<int>(items.size());
    std::string error;
    ASSERT_TRUE(BKWriteSurveyRecord(RecordPath(), record, error)) << error;
  }
  void WaitForRecord() {
    ASSERT_TRUE(BKGuiTest::RunUntil([this] { return !List()->LoadingUpdatedPages(); }));
  }
  void SelectUpdatedPages() {
    Select(Tree()->GetUpdatedPagesItem());
    WaitForRecord();
  }
  Strings Titles() {
    Strings cells;
    for (long row = 0; row < List()->GetItemCount(); ++row) cells.push_back(Cell(row, 0));
    return cells;
  }
  std::vector<int> Images() {
    std::vector<int> images;
    for (long row = 0; row < List()->GetItemCount(); ++row) images.push_back(Image(row));
    return images;
  }
  // Enter or a double click on the row.
  void Activate(long row) {
    List()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, List()->GetId());
    event.m_itemIndex = row;
    List()->GetEventHandler()->ProcessEvent(event);
  }
  // The titles the record notes as opened, once the window has written them.
  Strings OpenedInRecord(size_t expected) {
    Strings opened;
    BKGuiTest::RunUntil([&] {
      opened.clear();
      BKSurveyRecord record;
      std::string error;
      if (BKReadSurveyRecord(RecordPath(), record, error) == BKRecordRead::ok)
        for (const BKRecordItem& item : record.m_vecItems)
          if (item.m_bOpened) opened.push_back(item.m_strTitle);
      return opened.size() >= expected;
    });
    return opened;
  }
};

// Only the record's items count, and of those only the ones not yet opened
// that still stand for their bookmark; LastSearch plays no part before a
// survey of this run.
TEST_F(UpdatedPagesTest, ANewWindowListsAndMarksTheRecordsUnopenedItems) {
  MakeFolders({"A", "B"});
  WriteItem("BookMark\\A", "found", "http://127.0.0.1/f", 1, kNew);
  WriteItem("BookMark\\A", "not found", "http://127.0.0.1/n", 1, kNew);
  WriteItem("BookMark\\A", "seen", "http://127.0.0.1/s", 1, kNew);
  WriteItem("BookMark\\A", "repointed", "http://127.0.0.1/other", 1, kNew);
  WriteItem("BookMark\\B", "found too", "http://127.0.0.1/t", 1, kOld);
  Recorded({{"BookMark\\A", "found", "http://127.0.0.1/f"},
            {"BookMark\\A", "seen", "http://127.0.0.1/s"},
            {"BookMark\\A", "repointed", "http://127.0.0.1/r"},
            {"BookMark\\A", "deleted", "http://127.0.0.1/d"},
            {"BookMark\\Gone", "moved", "http://127.0.0.1/m"},
            {"BookMark\\B", "found too", "http://127.0.0.1/t"}},
           {"seen"});
  m_paths.m_strLastSearch = "2000/01/02 00:00:00";
  Open();

  SelectUpdatedPages();
  EXPECT_EQ(Titles(), (Strings{"found", "found too"}));
  EXPECT_EQ(Cell(1, CFriendListView::COL_FOLDER), "BookMark\\B");
  EXPECT_EQ(Images(), (std::vector<int>{1, 1}));

  Select(Node("A"));
  WaitForRecord();
  EXPECT_EQ(Titles(), (Strings{"found", "not found", "repointed", "seen"}));
  EXPECT_EQ(Images(), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_TRUE(m_messages.Texts().empty());
}

// From the node or from its folder, by Enter, double click or ｱｲﾃﾑを開く, an opened page leaves the node, loses its
// picture and is noted in the record, so the next window does not list it.
TEST_F(UpdatedPagesTest, OpeningAPageTakesItOffTheNodeForGood) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "one", "http://127.0.0.1/1", 1, kNew);
  WriteItem("BookMark\\A", "two", "http://127.0.0.1/2", 1, kNew);
  WriteItem("BookMark\\A", "three", "http://127.0.0.1/3", 1, kNew);
  Recorded({{"BookMark\\A", "one", "http://127.0.0.1/1"},
            {"BookMark\\A", "two", "http://127.0.0.1/2"},
            {"BookMark\\A", "three", "http://127.0.0.1/3"}});
  BKLaunchRecorder browser(BKBrowserLauncher(), true);
  Open();
  SelectUpdatedPages();
  ASSERT_EQ(Titles(), (Strings{"one", "two", "three"}));
  FocusPane(List());
  Activate(1);
  EXPECT_EQ(Titles(), (Strings{"one", "three"}));

  Select(Node("A"));
  WaitForRecord();
  ASSERT_EQ(Titles(), (Strings{"one", "three", "two"}));
  EXPECT_EQ(Images(), (std::vector<int>{1, 1, 0}));
  // ｱｲﾃﾑを開く from the pop-up does what Enter does.
  List()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
  List()->Select(1);
  ASSERT_TRUE(Enabled(ID_POPUP_ITEM_OPEN));
  Command(ID_POPUP_ITEM_OPEN);
  EXPECT_EQ(Images(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(browser.m_targets, (Strings{"http://127.0.0.1/2", "http://127.0.0.1/3"}));
  EXPECT_EQ(OpenedInRecord(2), (Strings{"two", "three"}));

  SelectUpdatedPages();
  EXPECT_EQ(Titles(), (Strings{"one"}));
  delete m_pFrame;
  m_pFrame = nullptr;
  Open();
  SelectUpdatedPages();
  EXPECT_EQ(Titles(), (Strings{"one"}));
  EXPECT_TRUE(m_messages.Texts().empty());
}

// The reader keeps what it read: a second read of the same record opens only
// the item files changed since, and lists what the files say now (an edited
// comment and target, a re-pointed and a removed item left out, a record
// replaced by another survey followed). A file changed shortly before it was
// read is read again, as its times may not show a change that follows.
TEST_F(UpdatedPagesTest, ReadingAgainOpensOnlyTheItemsChangedSince) {
  MakeFolders({"A"});
  for (const char* title : {"a", "b", "c", "d"})
    WriteItem("BookMark\\A", title, std::string("http://127.0.0.1/") + title, 1, kNew);
  // A copied favourite's extension in capitals is the same item.
  m_home.WriteFile("Data/BookMark/A/E.URL", "[InternetShortcut]\r\nURL=http://127.0.0.1/e\r\n");
  Recorded({{"BookMark\\A", "a", "http://127.0.0.1/a"},
            {"BookMark\\A", "b", "http://127.0.0.1/b"},
            {"BookMark\\A", "c", "http://127.0.0.1/c"},
            {"BookMark\\A", "d", "http://127.0.0.1/d"},
            {"BookMark\\A", "E", "http://127.0.0.1/e"}});
  // Title, target and comment of each page listed.
  auto read = [this](BKRecordPagesCache& cache) {
    Strings listed;
    for (const BKUpdatedItem& page :
         BKReadRecordPages(m_home.DataDir(), RecordPath(), cache).m_vecItems) {
      listed.push_back(page.m_item.m_strTitle + " " + std::to_string(page.m_item.m_bSearchTaisyo) +
                       " " + page.m_item.m_strComment);
    }
    return listed;
  };
  const Strings all{"a 1 ", "b 1 ", "c 1 ", "d 1 ", "E 1 "};

  BKRecordPagesCache fresh;
  ASSERT_EQ(read(fresh), all);
  EXPECT_EQ(read(fresh), all);
  EXPECT_EQ(fresh.Opened(), 10);

  BKRecordPagesCache settled(std::chrono::milliseconds(0));
  ASSERT_EQ(read(settled), all);
  EXPECT_EQ(read(settled), all);
  EXPECT_EQ(settled.Opened(), 5);

  BKItem edited;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\A\\a", edited));
  edited.m_bSearchTaisyo = 0;
  edited.m_strComment = "read later";
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\A\\a", edited));
  WriteItem("BookMark\\A", "c", "http://127.0.0.1/elsewhere", 1, kNew);
  std::filesystem::remove(m_home.Folder("BookMark\\A") + "/b.url");
  EXPECT_EQ(read(settled), (Strings{"a 0 read later", "d 1 ", "E 1 "}));
  EXPECT_EQ(settled.Opened(), 7);

  Recorded({{"BookMark\\A", "d", "http://127.0.0.1/d"}});
  EXPECT_EQ(read(settled), (Strings{"d 1 "}));
  EXPECT_EQ(settled.Opened(), 7);
  EXPECT_TRUE(m_messages.Texts().empty());
}

// Once this run has surveyed, a folder's pictures follow LastSearch again.
TEST_F(UpdatedPagesTest, AfterASurveyOfTheRunFoldersFollowLastSearch) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "old but recorded", "http://127.0.0.1/o", 1, kOld);
  WriteItem("BookMark\\A", "new", "http://127.0.0.1/n", 1, kNew);
  Recorded({{"BookMark\\A", "old but recorded", "http://127.0.0.1/o"}});
  m_paths.m_strLastSearch = "2000/01/02 00:00:00";
  Open();
  m_pFrame->GetAppState().m_bSearchedSinceStart = 1;
  Select(Node("A"));
  WaitForRecord();
  EXPECT_EQ(Titles(), (Strings{"new", "old but recorded"}));
  EXPECT_EQ(Images(), (std::vector<int>{1, 0}));
  SelectUpdatedPages();
  EXPECT_EQ(Titles(), (Strings{"old but recorded"}));
}

}  // namespace
