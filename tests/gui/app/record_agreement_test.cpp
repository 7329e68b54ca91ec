// A survey in the terminal, then `changed`, then the window opened on the same
// program directory without a survey of its own: the survey's summary, the
// count its notification would show, `changed`, the updated pages node and
// the pictures in the folders name the same items.

#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "app/paths.h"
#include "app/settings.h"
#include "gui/main_window_fixture.h"
#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/veldrin_process.h"

namespace {

using Items = std::set<std::pair<std::string, std::string>>;  // folder, title

// Tab-separated lines; folder and title from the first two fields of each.
Items FolderTitles(const std::string& lines) {
  Items items;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const size_t next = line.find('\t', tab + 1);
    items.insert({line.substr(0, tab), line.substr(tab + 1, next - tab - 1)});
  }
  return items;
}

class RecordAgreementTest : public BKMainWindowFixture {
 protected:
  void SetUp() override {
    BKClearProxyEnv();
    m_server.SetHandler([](const BKTestHttpServer::Request& request) {
      const std::string line = request.Line();
      // Pages changed after the survey before (2000/02/01), one long before, one gone.
      if (line.find(" /new") != std::string::npos)
        return BKTestHttpServer::Reply{
            BKTestHttpServer::Response("200 OK", {"Last-Modified: Wed, 01 Mar 2000 03:04:05 GMT"})};
      if (line.find(" /old") != std::string::npos)
        return BKTestHttpServer::Reply{
            BKTestHttpServer::Response("200 OK", {"Last-Modified: Fri, 01 Jan 1999 00:00:00 GMT"})};
      return BKTestHttpServer::Reply{BKTestHttpServer::Response("404 Not Found")};
    });
  }
  BKRunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--home", m_home.Dir()};
    all.insert(all.end(), args.begin(), args.end());
    return BKVeldrinProcess(m_home, all).Wait();
  }

  BKTestHttpServer m_server;
};

TEST_F(RecordAgreementTest, SummaryNotificationChangedAndTheWindowNameTheSameItems) {
  MakeFolders({"News", "News/Tech", "Blogs"});
  WriteItem("BookMark", "top new", m_server.Url("/new/top"));
  WriteItem("BookMark\\News", "news new", m_server.Url("/new/news"));
  WriteItem("BookMark\\News", "news old", m_server.Url("/old/news"));
  WriteItem("BookMark\\News\\Tech", "tech new", m_server.Url("/new/tech"));
  WriteItem("BookMark\\News\\Tech", "tech gone", m_server.Url("/gone"));
  WriteItem("BookMark\\Blogs", "blog not a target", m_server.Url("/new/blog"), 0);
  ASSERT_TRUE(
      BKWriteProfileString(m_home.SettingsFile(), "Settings", "LastSearch", "2000/02/01 00:00:00"));

  const BKRunResult survey = Run({"survey"});
  ASSERT_EQ(survey.status, 0) << survey.err;
  const Items summary = FolderTitles(survey.out);
  const Items expected{{"BookMark", "top new"},
                       {"BookMark\\News", "news new"},
                       {"BookMark\\News\\Tech", "tech new"}};
  EXPECT_EQ(summary, expected) << survey.out;
  // The notification counts the pages the summary counts.
  EXPECT_NE(survey.out.find(": 3 updated since the last survey"), std::string::npos) << survey.out;

  const BKRunResult changed = Run({"changed"});
  ASSERT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(FolderTitles(changed.out), expected) << changed.out;

  // The window starts as the program would, LastSearch now the survey's own start.
  const std::optional<BKPaths> started = BKStartUp(m_home.Dir());
  ASSERT_TRUE(started);
  m_paths = *started;
  Open();
  Select(Tree()->GetUpdatedPagesItem());
  ASSERT_TRUE(BKGuiTest::RunUntil([this] { return !List()->LoadingUpdatedPages(); }));
  Items node;
  for (long row = 0; row < List()->GetItemCount(); ++row) {
    node.insert({Cell(row, CFriendListView::COL_FOLDER), Cell(row, 0)});
    EXPECT_EQ(Image(row), 1);
  }
  EXPECT_EQ(node, expected);
  EXPECT_EQ(List()->GetItemCount(), 3);

  // Each folder shows the same items with the updated picture, and only them.
  Items marked;
  for (const char* folder : {"", "News", "News/Tech", "Blogs"}) {
    Select(Node(folder));
    const std::string path = SelectedPath();
    for (long row = 0; row < List()->GetItemCount(); ++row)
      if (Image(row) == 1) marked.insert({path, Cell(row, 0)});
  }
  EXPECT_EQ(marked, expected);
  EXPECT_EQ(m_pFrame->GetAppState().m_bSearchedSinceStart, 0);
  EXPECT_TRUE(m_messages.Texts().empty());
}

}  // namespace
