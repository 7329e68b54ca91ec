// A survey started from the main window's menu against a loopback server:
// the list shows the new times and pictures afterwards, and cancel stops the
// run after the item in hand.

#include <wx/app.h>
#include <wx/toplevel.h>

#include "app/settings.h"
#include "gui/main_window_fixture.h"
#include "support/http_server.h"

namespace {

const char* const kModified = "Last-Modified: Wed, 01 Mar 2000 03:04:05 GMT";  // 12:04:05 in Japan

class SurveyMenuTest : public BKMainWindowFixture {
 protected:
  void SetUp() override {
    m_server.SetHandler([](const BKTestHttpServer::Request&) {
      return BKTestHttpServer::Reply{BKTestHttpServer::Response("200 OK", {kModified})};
    });
  }
  void SelectFolder(const char* name) { Select(Node(name)); }

  BKTestHttpServer m_server;
};

TEST_F(SurveyMenuTest, SurveyFromTheListRefreshesRowsAndPictures) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "bad", "ftp://127.0.0.1/");
  WriteItem("BookMark\\A", "off", m_server.Url("/off"), 0);
  WriteItem("BookMark\\A", "ok", m_server.Url("/ok"));
  Open();
  SelectFolder("A");
  FocusPane(List());  // the list hands the survey to the tree
  ASSERT_EQ(List()->GetItemCount(), 3);
  EXPECT_EQ(Image(0), 0);

  Command(ID_SURVEY_ALL);
  EXPECT_TRUE(m_pFrame->IsEnabled());
  EXPECT_EQ(m_pFrame->GetAppState().m_bSearchedSinceStart, 1);
  std::string last;
  EXPECT_TRUE(BKGetProfileString(m_home.SettingsFile(), "Settings", "LastSearch", last));
  ASSERT_EQ(m_server.Requests().size(), 1u);  // the non-target is not asked
  ASSERT_EQ(List()->GetItemCount(), 3);
  // No earlier survey time: every item without an error counts as new.
  EXPECT_EQ(Cell(0, 0), "bad");
  EXPECT_EQ(Image(0), 2);
  EXPECT_EQ(Image(1), 1);
  EXPECT_EQ(Cell(2, 2), "2000/03/01 12:04:05");
  EXPECT_EQ(Image(2), 1);

  // Against an earlier survey time after the new one, the item is old news.
  m_pFrame->GetAppState().m_strLastSearch = "2000/06/01 00:00:00";
  SelectFolder("A");
  Tree()->UnselectAll();
  SelectFolder("A");
  EXPECT_EQ(Image(2), 0);
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(SurveyMenuTest, SurveyFromSelectedNeedsAFolder) {
  Open();
  Command(ID_SURVEY_FROM_SELECTED);
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"ﾃﾞｨｽｸｱｸｾｽ中に内部ｴﾗｰが発生しました"}));
  EXPECT_EQ(m_pFrame->GetAppState().m_bSearchedSinceStart, 0);
}

TEST_F(SurveyMenuTest, CancelStopsAfterTheItemInHand) {
  MakeFolders({"A"});
  for (int i = 1; i <= 5; ++i)
    WriteItem("BookMark\\A", "i" + std::to_string(i), m_server.Url("/" + std::to_string(i)));
  m_server.SetHandler([](const BKTestHttpServer::Request& request) {
    if (request.Line().find(" /3 ") != std::string::npos) {
      // The click arrives while the third item is being asked about.
      wxTheApp->CallAfter([] {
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
  // One probe at a time, so that the item in hand is the only one asked.
  ASSERT_TRUE(BKWriteProfileString(m_home.SettingsFile(), "Survey", "Connections", "1"));
  Open();
  SelectFolder("A");
  Command(ID_POPUP_SURVEY_FROM_SELECTED);
  EXPECT_EQ(m_server.Requests().size(), 3u);
  EXPECT_EQ(m_pFrame->GetAppState().m_bSearchedSinceStart, 1);
  ASSERT_EQ(List()->GetItemCount(), 5);
  EXPECT_EQ(Cell(2, 2), "2000/03/01 12:04:05");  // finished and written
  EXPECT_EQ(Cell(3, 2), "");                     // untouched
  EXPECT_EQ(Cell(4, 2), "");
  EXPECT_TRUE(m_pFrame->IsEnabled());
}

}  // namespace
