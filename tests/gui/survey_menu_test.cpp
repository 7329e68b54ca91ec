// A survey started from the main window's menu against a loopback server:
// the list shows the new times and pictures afterwards, and cancel stops the
// run after the item in hand.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include "app/app_state.h"
#include "app/gui/command_ids.h"
#include "app/gui/main_frame.h"
#include "app/message.h"
#include "app/paths.h"
#include "app/settings.h"
#include "gui/gui_test_support.h"
#include "store/item.h"
#include "support/http_server.h"
#include "support/temp_home.h"
#include "views/list_view.h"
#include "views/tree_view.h"

namespace {

// Puts items into a temporary collection, opens a real main frame over it and sends it menu
// commands as events. The outcome is read from three sides: the list's cells and pictures, the
// recorded messages, and the requests that reached the server. Items are written before Open, and
// a folder is selected before its rows are read. The checks follow directly after Command, so they
// rely on the survey being over when it returns.
const char* const kModified = "Last-Modified: Wed, 01 Mar 2000 03:04:05 GMT";  // 12:04:05 in Japan

class SurveyMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_server.SetHandler([](const BKTestHttpServer::Request&) {
      return BKTestHttpServer::Reply{BKTestHttpServer::Response("200 OK", {kModified})};
    });
  }
  // Deleting is harmless when a test stopped before Open, as the pointer is then null. The flag is
  // global and outlives the fixture, so it is reset here; otherwise a test expecting 0 would see
  // an earlier run's 1.
  void TearDown() override {
    delete m_pFrame;
    BKGuiTest::Pump();
    g_appState.m_bSearchedSinceStart = 0;
  }
  // With target 0 the survey passes the item over. The ASSERT returns from this helper only, so
  // the calling test goes on after a failed write.
  void WriteItem(const std::string& rel, const std::string& url, int target = 1) {
    BKItem item;
    item.m_strURL = url;
    item.m_bSearchTaisyo = target;
    ASSERT_TRUE(m_doc.WriteItem(rel, item));
  }
  void Open() {
    m_pFrame = new CMainFrame;
    m_pFrame->Show();
    BKGuiTest::Pump();
  }
  // Looks only at the root's direct children. A name that is not found leaves the selection as it
  // was.
  void SelectFolder(const char* name) {
    CFriendTreeView* tree = m_pFrame->GetTreeView();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(tree->GetRootItem(), cookie); c.IsOk();
         c = tree->GetNextChild(tree->GetRootItem(), cookie))
      if (tree->GetItemText(c).utf8_string() == name) tree->SelectItem(c);
    BKGuiTest::Pump();
  }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(event);
    BKGuiTest::Pump();
  }
  std::string Cell(long row, int col) {
    return m_pFrame->GetListView()->GetItemText(row, col).utf8_string();
  }
  // GetItem fills in only what the mask asks for, so without the image mask the picture number
  // would not be fetched.
  int Image(long row) {
    wxListItem info;
    info.SetId(row);
    info.SetMask(wxLIST_MASK_IMAGE);
    m_pFrame->GetListView()->GetItem(info);
    return info.GetImage();
  }
  // The command moves on from the current pane, so it is sent only when the list is not active
  // yet.
  void FocusList() {
    if (m_pFrame->GetActivePane() != m_pFrame->GetListView()) Command(ID_NEXT_PANE);
    ASSERT_EQ(m_pFrame->GetActivePane(), m_pFrame->GetListView());
  }

  BKTempHome m_home;
  BKMessageRecorder m_messages;
  BKTestHttpServer m_server;
  CBKDoc m_doc;
  CMainFrame* m_pFrame = nullptr;
};

TEST_F(SurveyMenuTest, SurveyFromTheListRefreshesRowsAndPictures) {
  m_home.MakeDir("Data/BookMark/A");
  WriteItem("BookMark\\A\\bad", "ftp://127.0.0.1/");
  WriteItem("BookMark\\A\\off", m_server.Url("/off"), 0);
  WriteItem("BookMark\\A\\ok", m_server.Url("/ok"));
  Open();
  SelectFolder("A");
  FocusList();  // the list hands the survey to the tree
  ASSERT_EQ(m_pFrame->GetListView()->GetItemCount(), 3);
  EXPECT_EQ(Image(0), 0);

  Command(ID_SURVEY_ALL);
  EXPECT_TRUE(m_pFrame->IsEnabled());
  EXPECT_EQ(g_appState.m_bSearchedSinceStart, 1);
  std::string last;
  EXPECT_TRUE(BKGetProfileString("Settings", "LastSearch", last));
  // Just /ok arrives: "off" has target 0, and the ftp address of "bad" does not lead to this
  // server.
  ASSERT_EQ(m_server.Requests().size(), 1u);  // the non-target is not asked
  ASSERT_EQ(m_pFrame->GetListView()->GetItemCount(), 3);
  // No earlier survey time: every item without an error counts as new.
  EXPECT_EQ(Cell(0, 0), "bad");
  EXPECT_EQ(Image(0), 2);
  EXPECT_EQ(Image(1), 1);
  EXPECT_EQ(Cell(2, 2), "2000/03/01 12:04:05");
  EXPECT_EQ(Image(2), 1);

  // Against an earlier survey time after the new one, the item is old news.
  g_paths.m_strLastSearch = "2000/06/01 00:00:00";
  SelectFolder("A");
  // Selecting a folder that is already selected changes nothing, so the selection is dropped first
  // to make the list load again.
  m_pFrame->GetTreeView()->UnselectAll();
  SelectFolder("A");
  // 2000/03/01 lies before 2000/06/01, so the picture falls from 1 to 0.
  EXPECT_EQ(Image(2), 0);
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(SurveyMenuTest, SurveyFromSelectedNeedsAFolder) {
  Open();
  Command(ID_SURVEY_FROM_SELECTED);
  EXPECT_EQ(m_messages.Texts(),
            (std::vector<std::string>{"ﾃﾞｨｽｸｱｸｾｽ中に内部ｴﾗｰが発生しました"}));
  // The refused command must not count as a survey.
  EXPECT_EQ(g_appState.m_bSearchedSinceStart, 0);
}

TEST_F(SurveyMenuTest, CancelStopsAfterTheItemInHand) {
  m_home.MakeDir("Data/BookMark/A");
  for (int i = 1; i <= 5; ++i)
    WriteItem("BookMark\\A\\i" + std::to_string(i), m_server.Url("/" + std::to_string(i)));
  m_server.SetHandler([](const BKTestHttpServer::Request& request) {
    // The spaces around the path make it match the whole request target, not a part of a longer
    // one.
    if (request.Line().find(" /3 ") != std::string::npos) {
      // The click arrives while the third item is being asked about.
      wxTheApp->CallAfter([] {
        // The progress window is found by its title, and the cancel event goes straight to its
        // handler.
        for (wxWindow* w : wxTopLevelWindows) {
          if (w->GetLabel() != L"調査中...") continue;
          wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
          click.SetEventObject(w);
          w->GetEventHandler()->ProcessEvent(click);
        }
      });
    }
    return BKTestHttpServer::Reply{BKTestHttpServer::Response("200 OK", {kModified})};
  });
  Open();
  SelectFolder("A");
  Command(ID_POPUP_SURVEY_FROM_SELECTED);
  EXPECT_EQ(m_server.Requests().size(), 3u);
  // A cancelled run still counts as a survey made.
  EXPECT_EQ(g_appState.m_bSearchedSinceStart, 1);
  ASSERT_EQ(m_pFrame->GetListView()->GetItemCount(), 5);
  // Rows count from 0, so row 2 is i3, the item in hand at the click, and rows 3 and 4 are i4 and
  // i5.
  EXPECT_EQ(Cell(2, 2), "2000/03/01 12:04:05");  // finished and written
  EXPECT_EQ(Cell(3, 2), "");                     // untouched
  EXPECT_EQ(Cell(4, 2), "");
  EXPECT_TRUE(m_pFrame->IsEnabled());
}

}  // namespace
