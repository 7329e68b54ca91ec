#include "survey/survey_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <thread>

#include "app/message.h"
#include "app/settings.h"
#include "store/doc.h"
#include "store/text_file.h"
#include "support/date_time.h"
#include "support/http_server.h"
#include "support/last_search.h"
#include "support/no_proxy.h"
#include "support/message_recorder.h"
#include "support/recording_progress.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "survey/log.h"
#include "survey/probe.h"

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
    BKClearProxyEnv();
    m_server.SetHandler(Answer);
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
  int Probes(const std::string& path) const {
    int n = 0;
    for (const auto& r : m_server.Requests()) n += r.Line() == "HEAD " + path + " HTTP/1.1";
    return n;
  }

  const fs::file_time_type kOld = fs::file_time_type::clock::now() - std::chrono::hours(48);
  BKTempHome m_home;
  BKMessageRecorder m_messages;
  Server m_server;
  CBKDoc m_doc{m_home.DataDir()};
  BKLog m_log;
  BKSurveyContext m_context = BKMakeSurveyContext(m_log, m_home.Paths());
  BKRecordingProgress m_progress;
};

TEST_F(SurveyRunTest, TargetsGetTimeOrErrorAndOthersStayUntouched) {
  m_context.m_strLastSearch = "1990/01/01 00:00:00";
  AddItem("BookMark", "fine", "/ok", true, "要求エラー");
  AddItem("BookMark", "skipped", "/ok", false);
  AddItem("BookMark\\Sub", "gone", "/gone", true, "", BKTime(1999, 1, 2, 3, 4, 5));
  std::vector<std::string> folders;
  ASSERT_TRUE(m_doc.GetAllFolders(folders));
  BKDateTime before = BKNow();

  BKSurveyResult result = BKRunSurvey(m_doc, m_context, folders, m_progress, nullptr);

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
  EXPECT_TRUE(result.m_bSearchedSinceStart);
  BKDateTime recorded;
  ASSERT_TRUE(ParseStoredTime(LastSearch(m_home.SettingsFile()), recorded));
  EXPECT_TRUE(IsAtOrAfter(recorded, before));
  EXPECT_TRUE(m_messages.Entries().empty());
  EXPECT_NE(m_home.ReadFile("Data/Log.txt").find("調査の終了"), std::string::npos);
}

// The cancel arrives during item 3, whose server answers at once: the item in
// hand is finished and written, 4 and 5 are not asked.
TEST_F(SurveyRunTest, CancelFinishesTheItemInHandWhenItsServerAnswers) {
  m_context.m_strLastSearch = "2000/01/01 00:00:00";
  for (const char* title : {"1", "2", "3", "4", "5"}) {
    AddItem("BookMark", title, std::string("/ok/") + title);
  }
  m_server.SetHandler([this](const Server::Request& request) {
    if (request.Line().find(" /ok/3") != std::string::npos) m_progress.Cancel();
    return Answer(request);
  });
  m_context.m_options.m_nConnections = 1;

  BKSurveyResult result = BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, nullptr);

  EXPECT_EQ(result.m_end, BKSurveyEnd::cancelled);
  EXPECT_EQ(result.m_nSurveyed, 3);
  EXPECT_EQ(Read("BookMark", "3").m_stLastUpdate, BKTime(1995, 11, 15, 15, 25, 24));
  EXPECT_TRUE(Untouched("BookMark", "4"));
  EXPECT_TRUE(Untouched("BookMark", "5"));
  EXPECT_EQ(Probes("/ok/4") + Probes("/ok/5"), 0);
}

// The cancel arrives during item 3, whose server answers only after the run:
// items 1 and 2 are written, 3 to 5 stay as they were.
TEST_F(SurveyRunTest, CancelLeavesTheItemInFlightAsItWas) {
  m_context.m_strLastSearch = "2000/01/01 00:00:00";
  AddItem("BookMark", "1", "/ok");
  AddItem("BookMark", "2", "/nodate", true, "old error", BKTime(2001, 2, 3, 4, 5, 6));
  AddItem("BookMark", "3", "/new");
  AddItem("BookMark", "4", "/ok");
  AddItem("BookMark", "5", "/ok");
  std::promise<void> runEnded;
  std::shared_future<void> ended = runEnded.get_future().share();
  // The future by value: the server's thread may still be leaving the wait
  // when the test ends.
  m_server.SetHandler([this, ended](const Server::Request& request) {
    if (request.Line().find(" /new") != std::string::npos) {
      m_progress.Cancel();
      EXPECT_EQ(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    }
    return Answer(request);
  });
  m_context.m_options.m_nConnections = 1;  // so nothing but item 3 is in flight then

  BKSurveyResult result = BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, nullptr);
  runEnded.set_value();

  EXPECT_EQ(result.m_end, BKSurveyEnd::cancelled);
  EXPECT_EQ(result.m_nSurveyed, 2);
  EXPECT_EQ(result.m_nUpdated, 0);  // 1995 is before the last survey
  EXPECT_EQ(result.m_nErrors, 0);
  EXPECT_EQ(Read("BookMark", "1").m_stLastUpdate, BKTime(1995, 11, 15, 15, 25, 24));
  // An unreadable date leaves time and status as they were, and so the file.
  BKItem second = Read("BookMark", "2");
  EXPECT_EQ(second.m_stLastUpdate, BKTime(2001, 2, 3, 4, 5, 6));
  EXPECT_EQ(second.m_strSearchedStatus, "old error");
  EXPECT_TRUE(Untouched("BookMark", "2"));
  EXPECT_TRUE(Untouched("BookMark", "3"));
  EXPECT_TRUE(Untouched("BookMark", "4"));
  EXPECT_TRUE(Untouched("BookMark", "5"));
  EXPECT_EQ(Probes("/ok"), 1);
  EXPECT_EQ(m_progress.m_vecPositions, (std::vector<int>{33, 50, 100}));
  EXPECT_TRUE(result.m_bSearchedSinceStart);
  EXPECT_FALSE(LastSearch(m_home.SettingsFile()).empty());
}

TEST_F(SurveyRunTest, UnreadableFolderStopsTheRunWithoutRecordingIt) {
  AddItem("BookMark", "first", "/ok");
  AddItem("BookMark\\Later", "never", "/ok");

  BKSurveyResult result = BKRunSurvey(
      m_doc, m_context, {"BookMark", "BookMark\\Missing", "BookMark\\Later"}, m_progress, nullptr);

  EXPECT_EQ(result.m_end, BKSurveyEnd::folderFailed);
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"ｱｲﾃﾑ取得中にｴﾗｰが発生しました"});
  EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::exclamation);
  EXPECT_FALSE(Untouched("BookMark", "first"));
  EXPECT_TRUE(Untouched("BookMark\\Later", "never"));
  EXPECT_FALSE(result.m_bSearchedSinceStart);
  EXPECT_EQ(LastSearch(m_home.SettingsFile()), "");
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

  BKSurveyResult result = BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, nullptr);
  holder.Close();

  EXPECT_EQ(result.m_end, BKSurveyEnd::completed);
  EXPECT_EQ(result.m_nErrors, 1);
  EXPECT_EQ(result.m_nWriteFailures, 1);
  std::vector<std::string> texts = m_messages.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].rfind("ログファイルの作成に失敗しました\n", 0), 0u);
  EXPECT_NE(texts[1].find("共有違反"), std::string::npos);  // the store's own message
  EXPECT_EQ(texts[2], "Itemの作成に失敗しました");
  EXPECT_EQ(m_messages.Entries()[2].icon, BKIcon::exclamation);
  EXPECT_TRUE(Untouched("BookMark", "a"));
  EXPECT_EQ(Read("BookMark", "b").m_stLastUpdate, BKTime(2021, 1, 1, 9, 0, 0));
  EXPECT_FALSE(LastSearch(m_home.SettingsFile()).empty());
}

// The run re-reads each item just before writing it: what another program did
// to the item while its server was being asked is kept.
TEST_F(SurveyRunTest, ChangesOnDiskDuringTheRunAreKept) {
  m_context.m_strLastSearch = "1990/01/01 00:00:00";
  const BKDateTime before = BKTime(1999, 1, 2, 3, 4, 5);
  for (const char* title : {"edited", "deleted", "renamed", "unmarked", "moved"}) {
    AddItem("BookMark", title, std::string("/ok/") + title, true, "", before);
  }
  // Each change happens when the request for its item reaches the server.
  m_server.SetHandler([&](const Server::Request& request) {
    const std::string line = request.Line();
    auto edit = [&](const std::string& title, auto change) {
      BKItem item;
      ASSERT_TRUE(m_doc.ReadItem("BookMark\\" + title, item));
      change(item);
      ASSERT_TRUE(m_doc.WriteItem("BookMark\\" + title, item));
    };
    if (line.find("/edited") != std::string::npos) {
      edit("edited", [](BKItem& item) { item.m_strComment = "written meanwhile"; });
    } else if (line.find("/deleted") != std::string::npos) {
      fs::remove(File("BookMark", "deleted"));
    } else if (line.find("/renamed") != std::string::npos) {
      fs::rename(File("BookMark", "renamed"), File("BookMark", "new name"));
    } else if (line.find("/unmarked") != std::string::npos) {
      edit("unmarked", [](BKItem& item) { item.m_bSearchTaisyo = 0; });
    } else if (line.find("/moved") != std::string::npos) {
      edit("moved", [&](BKItem& item) { item.m_strURL = m_server.Url("/elsewhere"); });
    }
    return Answer(request);
  });

  BKSurveyResult result = BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, nullptr);

  EXPECT_EQ(result.m_end, BKSurveyEnd::completed);
  EXPECT_EQ(result.m_nSurveyed, 5);
  EXPECT_EQ(result.m_nErrors, 0);
  EXPECT_EQ(result.m_nWriteFailures, 0);
  EXPECT_TRUE(m_messages.Entries().empty()) << m_messages.Texts()[0];
  BKItem edited = Read("BookMark", "edited");
  EXPECT_EQ(edited.m_strComment, "written meanwhile");
  EXPECT_EQ(edited.m_stLastUpdate, BKTime(1995, 11, 15, 15, 25, 24));
  EXPECT_FALSE(fs::exists(File("BookMark", "deleted")));
  EXPECT_FALSE(fs::exists(File("BookMark", "renamed")));
  EXPECT_EQ(Read("BookMark", "new name").m_stLastUpdate, before);
  EXPECT_EQ(Read("BookMark", "unmarked").m_stLastUpdate, before);
  EXPECT_EQ(Read("BookMark", "unmarked").m_bSearchTaisyo, 0);
  EXPECT_EQ(Read("BookMark", "moved").m_stLastUpdate, before);  // the date was another URL's
  EXPECT_EQ(Read("BookMark", "moved").m_strURL, m_server.Url("/elsewhere"));
}

// LastSearch is Japan time like the page times, whatever the machine's zone,
// and it is the moment the run started: a page changed while the run went on
// counts as new next time.
TEST_F(SurveyRunTest, LastSearchIsTheStartInJapanTime) {
  AddItem("BookMark", "slow", "/ok");
  std::atomic<time_t> arrived{0};
  m_server.SetHandler([&](const Server::Request& request) {
    // The run goes on into a later second than the one the probe reached the server in.
    arrived = time(nullptr);
    while (time(nullptr) == arrived) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Answer(request);
  });
  for (const char* zone : {"America/New_York", "UTC"}) {
    BKScopedEnv tz("TZ", zone);
    tzset();
    const time_t start = time(nullptr);

    BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, nullptr);

    BKDateTime recorded;
    const std::string last = LastSearch(m_home.SettingsFile());
    ASSERT_TRUE(ParseStoredTime(last, recorded)) << zone;
    // Read as Japan time the text gives the run's start (in the zone's own
    // time it would be hours away, at its end a second later at least).
    EXPECT_GE(BKToCalendarTime(recorded), start) << zone << " " << last;
    EXPECT_LE(BKToCalendarTime(recorded), arrived.load()) << zone << " " << last;
    EXPECT_EQ(Read("BookMark", "slow").m_stLastUpdate, BKTime(1995, 11, 15, 15, 25, 24));
  }
  tzset();
}

// A Last-Modified the stored form cannot hold leaves the known date; the
// answer still counts as a good one.
TEST_F(SurveyRunTest, DateBefore1970KeepsTheStoredDate) {
  m_context.m_strLastSearch = "1990/01/01 00:00:00";
  const BKDateTime known = BKTime(1999, 1, 2, 3, 4, 5);
  AddItem("BookMark", "1960", "/1960", true, "old error", known);
  AddItem("BookMark", "1800", "/1800", true, "", known);
  m_server.SetHandler([](const Server::Request& request) {
    const bool sixties = request.Line().find("/1960") != std::string::npos;
    return Server::Reply{
        Server::Response("200 OK", {sixties ? "Last-Modified: Fri, 01 Jan 1960 00:00:00 GMT"
                                            : "Last-Modified: Wed, 01 Jan 1800 00:00:00 GMT"})};
  });

  BKSurveyResult result = BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, nullptr);

  EXPECT_EQ(result.m_nErrors, 0);
  EXPECT_EQ(result.m_nUpdated, 0);
  for (const char* title : {"1960", "1800"}) {
    BKItem item = Read("BookMark", title);
    EXPECT_EQ(item.m_stLastUpdate, known) << title;
    EXPECT_EQ(item.m_strSearchedStatus, "") << title;
  }
  EXPECT_NE(m_home.ReadFile("Data/BookMark/1800.url").find("LAST_UPDATE=1999/01/02 03:04:05"),
            std::string::npos);
}

class BKRecordingPrompt : public BKCredentialsPrompt {
 public:
  bool AskCredentials(const std::string& url, std::string& user, std::string& password) override {
    m_vecUrls.push_back(url);
    user = "user";
    password = "secret";
    return true;
  }
  std::vector<std::string> m_vecUrls;
};

// A password kept in a bookmark's URL shows nowhere: not in the progress, the
// log or the prompt, neither as it is nor as the Basic credentials made of it.
TEST_F(SurveyRunTest, UserInfoOfTheUrlIsNeverShown) {
  m_home.MakeFolder("BookMark");
  const std::string shown = m_server.Url("/private");
  BKItem item;
  item.m_strURL = "http://user:secret@" + shown.substr(std::string("http://").size());
  ASSERT_TRUE(m_doc.WriteItem("BookMark\\private", item));
  m_server.Queue(Server::Response("401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""}));
  m_server.Queue(Server::Response("200 OK", {"Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT"}));
  BKRecordingPrompt prompt;

  BKSurveyResult result = BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, &prompt);

  EXPECT_EQ(result.m_nErrors, 0);
  EXPECT_EQ(prompt.m_vecUrls, std::vector<std::string>{shown});
  int withUrl = 0;
  for (const std::string& line : m_progress.m_vecStatusLines) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    withUrl += line.rfind(shown + "\n", 0) == 0;
  }
  EXPECT_GT(withUrl, 0);
  const std::string log = m_home.ReadFile("Data/Log.txt");
  EXPECT_NE(log.find(shown), std::string::npos);
  for (const char* secret : {"secret", "dXNlcjpzZWNyZXQ="}) {  // the second: base64 of user:secret
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

}  // namespace

namespace {

// Another program that rewrites items in place without the lock, as some
// editors and sync tools do: it reads the file, sets its COMMENT, and writes
// the bytes back over the old ones in two pieces with a pause between them,
// one file after another, every file several times while the survey runs.
class UnlockedEditor {
 public:
  explicit UnlockedEditor(std::vector<std::string> files) : m_files(std::move(files)) {
    m_last.assign(m_files.size(), "");
    m_thread = std::thread([this] { Run(); });
  }
  ~UnlockedEditor() { Stop(); }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  const std::vector<std::string>& Last() const { return m_last; }
  int Edits() const { return m_edits; }

 private:
  void Run() {
    for (int n = 0; !m_stop; ++n) {
      const size_t k = static_cast<size_t>(n) % m_files.size();
      std::string bytes;
      BKFileError error;
      if (!BKReadListedFile(m_files[k], bytes, error, nullptr, kBKItemMaxBytes)) continue;
      const size_t at = bytes.find("COMMENT=");
      if (at != std::string::npos) bytes.erase(at, bytes.find("\r\n", at) + 2 - at);
      const std::string comment = "edit" + std::to_string(n);
      bytes.insert(bytes.find("\r\n") + 2, "COMMENT=" + comment + "\r\n");
      const int fd = open(m_files[k].c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const size_t half = bytes.size() / 2;
      bool ok = BKWriteAll(fd, std::string_view(bytes).substr(0, half));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a writer in pieces
      ok = ok && BKWriteAll(fd, std::string_view(bytes).substr(half)) &&
           ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
      close(fd);
      if (ok) m_last[k] = comment;
      ++m_edits;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // its pace
    }
  }

  std::vector<std::string> m_files;
  std::vector<std::string> m_last;  // the comment each file got last
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_edits{0};
  std::thread m_thread;
};

}  // namespace

// Such an editor beside a survey of slow servers loses no edit and never sees
// an item torn: the survey does not write back bytes it read while the file
// was being written, and applies its result to the editor's newer content.
TEST_F(SurveyRunTest, AnEditorThatIgnoresTheLockKeepsEveryEdit) {
  m_context.m_options.m_nConnections = 4;
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) {
    const std::string title = "item" + std::to_string(i);
    AddItem("BookMark", title, "/ok/" + title);
    files.push_back(File("BookMark", title));
  }
  m_server.SetHandler([](const Server::Request& request) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a slow server
    return Answer(request);
  });
  UnlockedEditor editor(files);
  BKSurveyResult result = BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, nullptr);
  editor.Stop();

  EXPECT_EQ(result.m_end, BKSurveyEnd::completed);
  EXPECT_EQ(result.m_nWriteFailures, 0);
  EXPECT_GT(editor.Edits(), 40);
  for (size_t k = 0; k < files.size(); ++k) {
    const BKItem item = Read("BookMark", "item" + std::to_string(k));
    EXPECT_EQ(item.m_strURL, m_server.Url("/ok/item" + std::to_string(k))) << k;
    EXPECT_EQ(item.m_strComment, editor.Last()[k]) << "reverted: item" << k;
  }
}

// A survey's written items wait for the batch's commit unlocked: a user's
// command that edits one of them meanwhile (here while the next server is
// being asked) does not wait for the survey, and both changes stay.
TEST_F(SurveyRunTest, AnItemWaitingForTheCommitCanBeEditedAtOnce) {
  m_context.m_options.m_nConnections = 1;
  m_context.m_strLastSearch = "1990/01/01 00:00:00";
  AddItem("BookMark", "first", "/ok/first");
  AddItem("BookMark", "second", "/ok/second");
  BKItemUpdate edit = BKItemUpdate::failed;
  std::chrono::steady_clock::duration took{};
  m_server.SetHandler([&](const Server::Request& request) {
    if (request.Line().find("/second") != std::string::npos) {
      const auto start = std::chrono::steady_clock::now();
      edit = m_doc.UpdateItem("BookMark\\first", [](BKItem& item) {
        item.m_strComment = "edited beside the survey";
        return true;
      });
      took = std::chrono::steady_clock::now() - start;
    }
    return Answer(request);
  });

  BKSurveyResult result = BKRunSurvey(m_doc, m_context, {"BookMark"}, m_progress, nullptr);

  EXPECT_EQ(result.m_nWriteFailures, 0);
  EXPECT_EQ(edit, BKItemUpdate::written);
  EXPECT_LT(took, std::chrono::milliseconds(kBKLockWaitMs / 2)) << "waited for the survey's lock";
  const BKItem first = Read("BookMark", "first");
  EXPECT_EQ(first.m_strComment, "edited beside the survey");
  EXPECT_EQ(first.m_stLastUpdate, BKTime(1995, 11, 15, 15, 25, 24));
}
