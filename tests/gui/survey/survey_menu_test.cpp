// A survey started from the main window's menu against a loopback server:
// the run goes on beside the window, the list shows the new times and
// pictures afterwards, cancel asks no item after the one in hand, and the
// run's prompts and messages are shown on the window's thread.

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "app/settings.h"
#include "gui/main_window_fixture.h"
#include "gui/survey/credentials_dlg.h"
#include "gui/views/change_dlg.h"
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

  Survey(ID_SURVEY_ALL);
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
  Tree()->RefreshFolders();  // a rebuilt tree has no current folder
  Command(ID_SURVEY_FROM_SELECTED);
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"ﾃﾞｨｽｸｱｸｾｽ中に内部ｴﾗｰが発生しました"}));
  EXPECT_EQ(m_pFrame->GetAppState().m_bSearchedSinceStart, 0);
}

// Whether the item in hand is written depends on the engine; no later one is asked.
TEST_F(SurveyMenuTest, CancelAsksNoItemAfterTheOneInHand) {
  MakeFolders({"A"});
  for (int i = 1; i <= 5; ++i)
    WriteItem("BookMark\\A", "i" + std::to_string(i), m_server.Url("/" + std::to_string(i)));
  std::promise<void> clicked;
  std::shared_future<void> hasClicked = clicked.get_future().share();
  m_server.SetHandler([&clicked, hasClicked](const BKTestHttpServer::Request& request) {
    if (request.Line().find(" /3 ") != std::string::npos) {
      // The click arrives while the third item is being asked about.
      wxTheApp->CallAfter([&clicked] {
        if (wxWindow* progress = ProgressWindow()) ClickCancel(progress);
        clicked.set_value();
      });
      hasClicked.wait();
    }
    return BKTestHttpServer::Reply{BKTestHttpServer::Response("200 OK", {kModified})};
  });
  // One probe at a time, so that the item in hand is the only one asked.
  ASSERT_TRUE(BKWriteProfileString(m_home.SettingsFile(), "Survey", "Connections", "1"));
  Open();
  SelectFolder("A");
  Survey(ID_POPUP_SURVEY_FROM_SELECTED);
  EXPECT_EQ(m_server.Requests().size(), 3u);
  EXPECT_EQ(m_pFrame->GetAppState().m_bSearchedSinceStart, 1);
  ASSERT_EQ(List()->GetItemCount(), 5);
  EXPECT_EQ(Cell(1, 2), "2000/03/01 12:04:05");  // done before the click
  EXPECT_EQ(Cell(3, 2), "");                     // untouched
  EXPECT_EQ(Cell(4, 2), "");
  EXPECT_TRUE(m_pFrame->IsEnabled());
  EXPECT_EQ(ProgressWindow(), nullptr);
}

// The command returns at once and the window's own events keep coming while
// a slow server holds the run; ｷｬﾝｾﾙ then ends it after the item in hand.
TEST_F(SurveyMenuTest, TheWindowGoesOnWhileASlowServerHoldsTheRun) {
  MakeFolders({"A"});
  for (int i = 1; i <= 3; ++i)
    WriteItem("BookMark\\A", "i" + std::to_string(i), m_server.Url("/" + std::to_string(i)));
  std::atomic<bool> asked{false};
  std::promise<void> answer;
  std::shared_future<void> mayAnswer = answer.get_future().share();
  m_server.SetHandler([&asked, mayAnswer](const BKTestHttpServer::Request&) {
    asked = true;
    wxWakeUpIdle();
    mayAnswer.wait();
    return BKTestHttpServer::Reply{BKTestHttpServer::Response("200 OK", {kModified})};
  });
  ASSERT_TRUE(BKWriteProfileString(m_home.SettingsFile(), "Survey", "Connections", "1"));
  Open();
  SelectFolder("A");
  const int ended = m_nSurveysEnded;
  Command(ID_SURVEY_ALL);
  ASSERT_TRUE(BKGuiTest::RunUntil([&asked] { return asked.load(); }));

  // The first item is in hand and its server says nothing.
  EXPECT_TRUE(m_pFrame->IsSurveyRunning());
  EXPECT_FALSE(m_pFrame->IsEnabled());
  EXPECT_FALSE(Enabled(ID_SURVEY_ALL));  // no second run beside the first
  wxWindow* progress = ProgressWindow();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->IsShown());
  bool ticked = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&ticked](wxTimerEvent&) {
    ticked = true;
    wxWakeUpIdle();
  });
  timer.StartOnce(1);
  EXPECT_TRUE(BKGuiTest::RunUntil([&ticked] { return ticked; }));
  EXPECT_EQ(m_nSurveysEnded, ended);

  ClickCancel(progress);
  answer.set_value();
  ASSERT_TRUE(WaitForSurveyEnd(ended));
  EXPECT_FALSE(m_pFrame->IsSurveyRunning());
  EXPECT_EQ(m_server.Requests().size(), 1u);
  ASSERT_EQ(List()->GetItemCount(), 3);
  EXPECT_EQ(Cell(1, 2), "");
  EXPECT_EQ(Cell(2, 2), "");
  EXPECT_TRUE(m_pFrame->IsEnabled());
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_TRUE(m_messages.Texts().empty());
}

// With today's web a server that answers 429 with Retry-After: 100 holds the
// run in a pause; ｷｬﾝｾﾙ ends it within a second all the same, the paused
// item left as it was.
TEST_F(SurveyMenuTest, CancelEndsARetryAfterPauseAtOnce) {
  std::atomic<bool> asked{false};
  m_server.SetHandler([&asked](const BKTestHttpServer::Request&) {
    asked = true;
    wxWakeUpIdle();
    return BKTestHttpServer::Reply{
        BKTestHttpServer::Response("429 Too Many Requests", {"Retry-After: 100"})};
  });
  WriteItem("BookMark", "busy", m_server.Url("/busy"));
  ASSERT_TRUE(BKWriteProfileString(m_home.SettingsFile(), "Survey", "Modern", "true"));
  Open();
  const int ended = m_nSurveysEnded;
  Command(ID_SURVEY_ALL);
  ASSERT_TRUE(BKGuiTest::RunUntil([&asked] { return asked.load(); }));
  wxWindow* progress = ProgressWindow();
  ASSERT_NE(progress, nullptr);

  const auto start = std::chrono::steady_clock::now();
  ClickCancel(progress);
  ASSERT_TRUE(WaitForSurveyEnd(ended));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
      << "the stop waited for the server's pause";
  EXPECT_EQ(m_server.Requests().size(), 1u);
  BKItem busy;
  ASSERT_TRUE(CBKDoc(m_home.DataDir()).ReadItem("BookMark\\busy", busy));
  EXPECT_TRUE(busy.m_stLastUpdate.IsEmpty());
  EXPECT_EQ(busy.m_strSearchedStatus, "");
}

// A 401 asks through the window's dialog on the window's thread, and the run
// goes on with what was typed; a message of the run is shown there too.
TEST_F(SurveyMenuTest, PromptsAndMessagesOfTheRunShowOnTheWindowsThread) {
  m_server.SetHandler([](const BKTestHttpServer::Request& request) {
    if (!request.HasHeader("Authorization")) {
      return BKTestHttpServer::Reply{
          BKTestHttpServer::Response("401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""})};
    }
    return BKTestHttpServer::Reply{BKTestHttpServer::Response("200 OK", {kModified})};
  });
  WriteItem("BookMark", "private", m_server.Url("/p"));
  // A folder where the log file belongs: the run says it cannot write it.
  m_home.MakeDir("Data/Log.txt");
  std::vector<bool> onWindowThread;
  BKMessageHandler recorder = BKSetMessageHandler(
      [&onWindowThread, &recorder](const std::string& text, BKIcon icon, BKButtons buttons) {
        onWindowThread.push_back(wxIsMainThread());
        return recorder(text, icon, buttons);
      });
  BKGuiTest::ModalHandler() = [&onWindowThread](wxDialog* dlg) {
    onWindowThread.push_back(wxIsMainThread());
    auto* user = wxDynamicCast(dlg->FindWindow(CCredentialsDlg::IDC_USER), wxTextCtrl);
    auto* password = wxDynamicCast(dlg->FindWindow(CCredentialsDlg::IDC_PASSWORD), wxTextCtrl);
    if (!user || !password) return static_cast<int>(wxID_CANCEL);
    user->SetValue(L"alice");
    password->SetValue(L"secret");
    return static_cast<int>(wxID_OK);
  };
  Open();
  Survey(ID_SURVEY_ALL);
  BKSetMessageHandler(recorder);

  EXPECT_EQ(onWindowThread, (std::vector<bool>{true, true}));
  ASSERT_EQ(m_messages.Texts().size(), 1u);
  EXPECT_EQ(m_messages.Texts()[0].rfind("ログファイルの作成に失敗しました", 0), 0u);
  const std::vector<BKTestHttpServer::Request> requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Header("Authorization"), "Basic YWxpY2U6c2VjcmV0");
  BKItem item;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\private", item));
  EXPECT_EQ(item.m_stLastUpdate.wYear, 2000);
}

// A 401 whose prompt has not shown yet when the run is cancelled, by ｷｬﾝｾﾙ or
// by closing the window: no dialog, nothing sent with credentials, and the run
// ends (the frame's destruction waits for it).
TEST_F(SurveyMenuTest, ACancelAnswersAPromptThatHasNotShown) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closing the window" : "ｷｬﾝｾﾙ");
    BKTestHttpServer server;
    std::promise<void> challenged;
    server.SetHandler([&challenged](const BKTestHttpServer::Request&) {
      challenged.set_value();
      return BKTestHttpServer::Reply{
          BKTestHttpServer::Response("401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""})};
    });
    WriteItem("BookMark", "private", server.Url("/p"));
    BKGuiTest::ModalHandler() = [](wxDialog* dlg) {
      ADD_FAILURE() << "unexpected dialog: " << dlg->GetTitle().utf8_string();
      return static_cast<int>(wxID_CANCEL);
    };
    Open();
    const int ended = m_nSurveysEnded;
    // The window's thread takes no events from here until the run is
    // cancelled: the prompt cannot show before.
    wxCommandEvent command(wxEVT_MENU, ID_SURVEY_ALL);
    command.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(command);
    challenged.get_future().wait();
    if (close) {
      delete m_pFrame;
      m_pFrame = nullptr;
    } else {
      wxWindow* progress = ProgressWindow();
      ASSERT_NE(progress, nullptr);
      ClickCancel(progress);
      ASSERT_TRUE(WaitForSurveyEnd(ended));
      EXPECT_TRUE(m_pFrame->IsEnabled());
      delete m_pFrame;
      m_pFrame = nullptr;
    }
    EXPECT_EQ(server.Requests().size(), 1u);  // nothing sent again with credentials
    EXPECT_TRUE(m_messages.Texts().empty());
    BKGuiTest::Pump();
  }
}

}  // namespace

namespace {

// A page without a date whose sentence the test changes between two surveys.
std::string HarbourPage(const std::string& sentence) {
  return "<!DOCTYPE html><html><head><title>Harbour notes</title></head><body><main>"
         "<h1>Harbour notes</h1><p>" +
         sentence +
         "</p><p>The ferry to the north island leaves from the second pier every morning, "
         "weather permitting, and returns before dark.</p></main></body></html>";
}

}  // namespace

// Two surveys of today's web in the window, the page's sentence edited in
// between: 変更内容を表示 then shows the sentence taken out and the one put in.
TEST_F(SurveyMenuTest, ChangesOfAPageSurveyedTwiceAreShown) {
  std::mutex mutex;
  std::string body = HarbourPage("Boats are checked at the harbour every Monday.");
  m_server.SetHandler([&](const BKTestHttpServer::Request& request) {
    std::lock_guard<std::mutex> lock(mutex);
    const bool head = request.Line().rfind("HEAD ", 0) == 0;
    return BKTestHttpServer::Reply{
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
        std::to_string(head ? 0 : body.size()) + "\r\n\r\n" + (head ? "" : body)};
  });
  WriteItem("BookMark", "harbour", m_server.Url("/harbour"));
  ASSERT_TRUE(BKWriteProfileString(m_home.SettingsFile(), "Survey", "Modern", "true"));
  Open();
  Survey(ID_SURVEY_ALL);
  {
    std::lock_guard<std::mutex> lock(mutex);
    body = HarbourPage("Boats are checked at the harbour every Friday.");
  }
  Survey(ID_SURVEY_ALL);

  Select(Tree()->GetBookMarkItem());
  FocusPane(List());
  ASSERT_EQ(List()->GetItemCount(), 1);
  List()->Select(0);
  ASSERT_TRUE(Enabled(ID_ITEM_SHOW_CHANGE));
  std::vector<std::string> shown;
  BKGuiTest::ModalHandler() = [&shown](wxDialog* dialog) {
    if (auto* dlg = dynamic_cast<CChangeDlg*>(dialog)) {
      for (long row = 0; row < dlg->Lines()->GetItemCount(); ++row)
        shown.push_back(dlg->Lines()->GetItemText(row).utf8_string());
    }
    return static_cast<int>(wxID_CANCEL);
  };
  Command(ID_ITEM_SHOW_CHANGE);
  EXPECT_EQ(shown, (std::vector<std::string>{"- Boats are checked at the harbour every Monday.",
                                             "+ Boats are checked at the harbour every Friday."}));
  EXPECT_TRUE(m_messages.Texts().empty());
}
