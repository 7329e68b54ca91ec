#include "survey/survey_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/message.h"
#include "app/paths.h"
#include "app/settings.h"
#include "store/doc.h"
#include "store/text_file.h"
#include "support/date_time.h"
#include "support/http_server.h"
#include "support/recording_progress.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Server = BKTestHttpServer;

// Paths the server knows: /ok and /new answer with a date, /nodate with a
// date it cannot read, /gone with 404.
Server::Reply Answer(const Server::Request& request) {
  std::string line = request.Line();
  auto dated = [](const std::string& date) {
    return Server::Reply{Server::Response("200 OK", {"Last-Modified: " + date})};
  };
  if (line.find(" /ok") != std::string::npos) return dated("Wed, 15 Nov 1995 06:25:24 GMT");
  if (line.find(" /new") != std::string::npos) return dated("Fri, 01 Jan 2021 00:00:00 GMT");
  if (line.find(" /nodate") != std::string::npos) return dated("Wed, 15 Nov 1995 06:25 GMT");
  return Server::Reply{Server::Response("404 Not Found")};
}

class SurveyRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    m_server.SetHandler(Answer);
    g_appState.m_bSearchedSinceStart = 0;
  }

  // Writes an item and dates its file back, so that a rewrite shows.
  void AddItem(const std::string& folder, const std::string& title, const std::string& path,
               bool target = true, const std::string& status = "",
               BKDateTime updated = BKDateTime{}) {
    m_home.MakeFolder(folder);
    BKItem item;
    item.m_strTitle = title;
    item.m_strURL = m_server.Url(path);
    item.m_bSearchTaisyo = target ? 1 : 0;
    item.m_strSearchedStatus = status;
    item.m_stLastUpdate = updated;
    ASSERT_TRUE(m_doc.WriteItem(folder + "\\" + title, item));
    fs::last_write_time(File(folder, title), kOld);
  }
  BKItem Read(const std::string& folder, const std::string& title) {
    BKItem item;
    EXPECT_TRUE(m_doc.ReadItem(folder + "\\" + title, item));
    return item;
  }
  bool Untouched(const std::string& folder, const std::string& title) {
    return fs::last_write_time(File(folder, title)) == kOld;
  }
  std::string File(const std::string& folder, const std::string& title) const {
    return m_home.Folder(folder) + "/" + title + ".url";
  }
  static std::string LastSearch() {
    std::string value;
    BKGetProfileString("Settings", "LastSearch", value);
    return value;
  }
  int Probes(const std::string& path) const {
    int n = 0;
    for (const auto& r : m_server.Requests()) n += r.Line() == "HEAD " + path + " HTTP/1.1";
    return n;
  }

  const fs::file_time_type kOld = fs::file_time_type::clock::now() - std::chrono::hours(48);
  BKTempHome m_home;
  BKMessageRecorder m_messages;
  Server m_server;
  CBKDoc m_doc;
  BKRecordingProgress m_progress;
};

TEST_F(SurveyRunTest, TargetsGetTimeOrErrorAndOthersStayUntouched) {
  g_paths.m_strLastSearch = "1990/01/01 00:00:00";
  AddItem("BookMark", "fine", "/ok", true, "要求エラー");
  AddItem("BookMark", "skipped", "/ok", false);
  AddItem("BookMark\\Sub", "gone", "/gone", true, "", BKTime(1999, 1, 2, 3, 4, 5));
  std::vector<std::string> folders;
  ASSERT_TRUE(m_doc.GetAllFolders(folders));
  BKDateTime before = BKNow();

  BKSurveyResult result = BKRunSurvey(m_doc, folders, m_progress, nullptr);

  EXPECT_EQ(result.m_end, BKSurveyEnd::completed);
  EXPECT_EQ(result.m_nSurveyed, 2);
  EXPECT_EQ(result.m_nUpdated, 1);
  EXPECT_EQ(result.m_nErrors, 1);

  BKItem fine = Read("BookMark", "fine");
  EXPECT_EQ(fine.m_stLastUpdate, BKTime(1995, 11, 15, 15, 25, 24));
  EXPECT_EQ(fine.m_strSearchedStatus, "");
  BKItem gone = Read("BookMark\\Sub", "gone");
  EXPECT_EQ(gone.m_stLastUpdate, BKTime(1999, 1, 2, 3, 4, 5));
  EXPECT_EQ(gone.m_strSearchedStatus, "要求された URL が見つかりません。");
  EXPECT_TRUE(Untouched("BookMark", "skipped"));
  EXPECT_EQ(m_server.Requests().size(), 2u);

  // 3 items in the tree: 50, 75, 100 after each, then the closing 100.
  EXPECT_EQ(m_progress.m_vecPositions, (std::vector<int>{50, 75, 100, 100}));
  EXPECT_EQ(m_progress.m_nShown, 1);
  EXPECT_EQ(m_progress.m_nDestroyed, 1);
  EXPECT_EQ(g_appState.m_bSearchedSinceStart, 1);
  BKDateTime recorded;
  ASSERT_TRUE(ParseStoredTime(LastSearch(), recorded));
  EXPECT_TRUE(IsAtOrAfter(recorded, before));
  EXPECT_TRUE(m_messages.Entries().empty());
  EXPECT_NE(m_home.ReadFile("Data/Log.txt").find("調査の終了"), std::string::npos);
}

TEST_F(SurveyRunTest, CancelFinishesTheItemInHand) {
  g_paths.m_strLastSearch = "2000/01/01 00:00:00";
  AddItem("BookMark", "1", "/ok");
  AddItem("BookMark", "2", "/nodate", true, "old error", BKTime(2001, 2, 3, 4, 5, 6));
  AddItem("BookMark", "3", "/new");
  AddItem("BookMark", "4", "/ok");
  AddItem("BookMark", "5", "/ok");
  m_progress.m_strCancelAtPrefix = m_server.Url("/new");  // the cancel arrives during item 3

  BKSurveyResult result = BKRunSurvey(m_doc, {"BookMark"}, m_progress, nullptr);

  EXPECT_EQ(result.m_end, BKSurveyEnd::cancelled);
  EXPECT_EQ(result.m_nSurveyed, 3);
  EXPECT_EQ(result.m_nUpdated, 1);  // only 2021 is after the last survey
  EXPECT_EQ(Read("BookMark", "1").m_stLastUpdate, BKTime(1995, 11, 15, 15, 25, 24));
  // An unreadable date leaves time and status as they were; the file is still written.
  BKItem second = Read("BookMark", "2");
  EXPECT_EQ(second.m_stLastUpdate, BKTime(2001, 2, 3, 4, 5, 6));
  EXPECT_EQ(second.m_strSearchedStatus, "old error");
  EXPECT_FALSE(Untouched("BookMark", "2"));
  EXPECT_EQ(Read("BookMark", "3").m_stLastUpdate, BKTime(2021, 1, 1, 9, 0, 0));
  EXPECT_TRUE(Untouched("BookMark", "4"));
  EXPECT_TRUE(Untouched("BookMark", "5"));
  EXPECT_EQ(Probes("/ok"), 1);
  EXPECT_EQ(m_progress.m_vecPositions, (std::vector<int>{33, 50, 66, 100}));
  EXPECT_EQ(g_appState.m_bSearchedSinceStart, 1);
  EXPECT_FALSE(LastSearch().empty());
}

TEST_F(SurveyRunTest, UnreadableFolderStopsTheRunWithoutRecordingIt) {
  AddItem("BookMark", "first", "/ok");
  AddItem("BookMark\\Later", "never", "/ok");

  BKSurveyResult result =
      BKRunSurvey(m_doc, {"BookMark", "BookMark\\Missing", "BookMark\\Later"}, m_progress, nullptr);

  EXPECT_EQ(result.m_end, BKSurveyEnd::folderFailed);
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"ｱｲﾃﾑ取得中にｴﾗｰが発生しました"});
  EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::exclamation);
  EXPECT_FALSE(Untouched("BookMark", "first"));
  EXPECT_TRUE(Untouched("BookMark\\Later", "never"));
  EXPECT_EQ(m_progress.m_nDestroyed, 1);
  EXPECT_EQ(g_appState.m_bSearchedSinceStart, 0);
  EXPECT_EQ(LastSearch(), "");
}

TEST_F(SurveyRunTest, RunGoesOnWithoutLogAndPastAnUnwritableItem) {
  m_home.MakeDir("Data/Log.txt");  // a directory where the log should go
  AddItem("BookMark", "a", "/ok");
  AddItem("BookMark", "b", "/new");
  // Another program holds item a from the moment its probe reaches the server.
  BKLockedFile holder;
  const std::string held = File("BookMark", "a");
  m_server.SetHandler([&](const Server::Request& request) {
    BKFileError error;
    if (request.Line().find(" /ok") != std::string::npos) holder.Open(held, O_RDONLY, error);
    return Answer(request);
  });

  BKSurveyResult result = BKRunSurvey(m_doc, {"BookMark"}, m_progress, nullptr);
  holder.Close();

  EXPECT_EQ(result.m_end, BKSurveyEnd::completed);
  std::vector<std::string> texts = m_messages.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].rfind("ログファイルの作成に失敗しました\n", 0), 0u);
  EXPECT_NE(texts[1].find("共有違反"), std::string::npos);  // the store's own message
  EXPECT_EQ(texts[2], "Itemの作成に失敗しました");
  EXPECT_EQ(m_messages.Entries()[2].icon, BKIcon::exclamation);
  EXPECT_TRUE(Untouched("BookMark", "a"));
  EXPECT_EQ(Read("BookMark", "b").m_stLastUpdate, BKTime(2021, 1, 1, 9, 0, 0));
  EXPECT_FALSE(LastSearch().empty());
}

}  // namespace
