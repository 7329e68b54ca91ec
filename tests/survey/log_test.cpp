/*
 * Checks the survey log through the bytes it leaves in a temporary home: the layout of its lines,
 * the emptying at each open, and what happens when the file cannot be opened or written. The
 * fixture gives each test a fresh home, message recorder and BKLog. Tests write through BKLog,
 * then split the file with ParseLog, which itself raises failures for malformed lines. One test
 * drives a whole probe against a loopback server and compares the log with the status lines its
 * progress object recorded.
 */
#include "survey/log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>

#include "app/message.h"
#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/message_recorder.h"
#include "support/recording_progress.h"
#include "support/temp_home.h"
#include "support/test_probe.h"
#include "survey/internet_session.h"
#include "survey/probe.h"

namespace {

struct BKLogLine {
  std::string level;
  std::string message;
};

// Splits the file into lines, checking the line end and the time-stamp form.
std::vector<BKLogLine> ParseLog(const std::string& bytes) {
  // Level names are padded with spaces to nine characters and the first group keeps the padding,
  // so the tests compare with the padded names.
  static const std::regex kLine(
      R"(\d{4}/\d{2}/\d{2}  \d{2}:\d{2}:\d{2}---(INFO     |NOTICE   |DEBUG    |WARNING  |ERROR    )(.*))");
  std::vector<BKLogLine> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at " << start;
    // EXPECT_NE only records the failure, so the loop has to be left here: npos + 2 wraps round to
    // 1 and the scan would start again from there.
    if (end == std::string::npos) break;
    std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, kLine)) << line;
    // A match gives three entries, the whole line and the two groups; a failed one gives none, so
    // a malformed line is left out and the callers' counts come up short too.
    if (m.size() == 3) lines.push_back({m[1].str(), m[2].str()});
    start = end + 2;
  }
  return lines;
}

class LogTest : public ::testing::Test {
 protected:
  std::string LogPath() const { return m_home.Dir() + "/Data/Log.txt"; }
  std::string LogBytes() const { return m_home.ReadFile("Data/Log.txt"); }
  BKTempHome m_home;
  BKMessageRecorder m_messages;
  BKLog m_log;
};

TEST_F(LogTest, OneItemRunReadsStartNotificationsEnd) {
  BKClearProxyEnv();
  BKTestHttpServer server;
  server.Queue(
      BKTestHttpServer::Response("200 OK", {"Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT"}));
  BKRecordingProgress progress;
  BKTestProbe probe(progress, m_log, nullptr);
  ASSERT_TRUE(probe.OpenSurveySession(LogPath()));
  const std::string url = server.Url("/page");
  progress.m_strStatusPrefix = url;
  std::string text;
  ASSERT_TRUE(probe.ProbeUrl(url, text));
  probe.CloseSurveySession();

  std::vector<BKLogLine> lines = ParseLog(LogBytes());
  // Four opening and two closing lines are indexed below. This must be an ASSERT, since with fewer
  // lines the indexes would reach outside the vector.
  ASSERT_GE(lines.size(), 6u);
  const std::string rule(41, '-');
  const std::vector<std::pair<std::string, std::string>> head = {
      {"NOTICE   ", "Veldrin 1.0 — Webﾍﾟｰｼﾞ更新調査ﾂｰﾙ"},
      {"NOTICE   ", "Veldrin を開始します"},
      {"NOTICE   ", "調査の開始"},
      {"INFO     ", rule}};
  for (size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ(lines[i].level, head[i].first);
    EXPECT_EQ(lines[i].message, head[i].second);
  }
  EXPECT_EQ(lines[lines.size() - 2].level, "INFO     ");
  EXPECT_EQ(lines[lines.size() - 2].message, rule);
  EXPECT_EQ(lines.back().level, "NOTICE   ");
  EXPECT_EQ(lines.back().message, "調査の終了");

  // In between: each status line of the run as two DEBUG lines, prefix then text.
  std::vector<std::string> debug;
  for (size_t i = head.size(); i + 2 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].level, "DEBUG    ");
    debug.push_back(lines[i].message);
  }
  std::vector<std::string> expected;
  for (const std::string& status : progress.m_vecStatusLines) {
    expected.push_back(status.substr(0, status.find('\n')));
    expected.push_back(status.substr(status.find('\n') + 1));
  }
  EXPECT_EQ(debug, expected);
  // Twelve notifications at two lines each make 24. The comparison above would still pass if one
  // were missing from both the log and the recorder; this count would not.
  EXPECT_EQ(debug.size(),
            2u * (1 + 8 + 3));  // created; one fresh probe; close, closed, handle closing
  EXPECT_TRUE(m_messages.Entries().empty());
}

// The log object can be opened again after a close, and the single line left proves that opening
// truncates instead of appending.
TEST_F(LogTest, EveryRunEmptiesTheFile) {
  ASSERT_TRUE(m_log.OpenLog(LogPath()));
  m_log.WriteLogLine(BK_LOG_NOTICE, "first run");
  m_log.CloseLog();
  m_log.WriteLogLine(BK_LOG_NOTICE, "after close");
  ASSERT_TRUE(m_log.OpenLog(LogPath()));
  m_log.WriteLogLine(BK_LOG_NOTICE, "second run");
  m_log.CloseLog();
  std::vector<BKLogLine> lines = ParseLog(LogBytes());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, "second run");
}

TEST_F(LogTest, EmptyMessageAndUnknownLevel) {
  ASSERT_TRUE(m_log.OpenLog(LogPath()));
  m_log.WriteLogLine(BK_LOG_DEBUG, "");
  m_log.WriteLogLine(61450, "not a level");
  m_log.WriteLogLine(BK_LOG_WARNING, "w");
  // A notification without a text gives the prefix and then an empty DEBUG line.
  BKRecordingProgress progress;
  progress.m_strStatusPrefix = "http://example.invalid/";
  BKShowStatus(progress, m_log, progress.m_strStatusPrefix, 999, "", nullptr);
  m_log.CloseLog();

  std::string bytes = LogBytes();
  // The time stamp takes 20 characters (10 for the date, 2 spaces, 8 for the time); the next 14
  // are three dashes, the nine-character level and CR LF, with nothing between for the empty
  // message.
  EXPECT_EQ(bytes.substr(20, 14), "---DEBUG    \r\n");
  EXPECT_EQ(bytes.find("not a level"), std::string::npos);
  std::vector<BKLogLine> lines = ParseLog(bytes);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].level, "WARNING  ");
  EXPECT_EQ(lines[2].message, "http://example.invalid/");
  EXPECT_EQ(lines[3].level, "DEBUG    ");
  EXPECT_EQ(lines[3].message, "");
  EXPECT_EQ(progress.m_vecStatusLines, std::vector<std::string>{"http://example.invalid/\n"});
}

TEST_F(LogTest, FileThatCannotBeCreatedIsReportedAndLoggingIsOff) {
  const std::string path = m_home.Dir() + "/missing/Log.txt";
  EXPECT_FALSE(m_log.OpenLog(path));
  EXPECT_FALSE(m_log.IsEnabled());
  ASSERT_EQ(m_messages.Entries().size(), 1u);
  EXPECT_EQ(m_messages.Entries()[0].text,
            "ログファイルの作成に失敗しました\n" + path + " には無効なﾊﾟｽが含まれています。");
  EXPECT_EQ(m_messages.Entries()[0].icon, BKIcon::stop);
  m_log.WriteLogLine(BK_LOG_NOTICE, "nothing");  // no file, no crash
}

TEST_F(LogTest, LogHeldByAnotherRunIsNeitherOpenedNorEmptied) {
  m_home.WriteFile("Data/Log.txt", "lines of the running survey\r\n");
  BKLockedFile other;
  BKFileError error;
  ASSERT_TRUE(other.Open(LogPath(), O_RDONLY, error));
  // The refusal has to come before truncation: a file emptied on opening and only then checked for
  // the lock would fail the last expectation.
  EXPECT_FALSE(m_log.OpenLog(LogPath()));
  ASSERT_EQ(m_messages.Texts().size(), 1u);
  EXPECT_EQ(m_messages.Texts()[0], "ログファイルの作成に失敗しました\n" + LogPath() +
                                       " へのｱｸｾｽ中に共有違反が発生しました。\n"
                                       "別の調査が実行中で、そのﾛｸﾞを使用しています");
  EXPECT_EQ(LogBytes(), "lines of the running survey\r\n");
}

// Only a regular file is the log: a link to a file elsewhere is not written
// through (that file keeps its bytes), and a FIFO is refused at once instead
// of blocking the survey until someone reads it.
TEST_F(LogTest, LinkOrFifoInPlaceOfTheLogIsRefusedUntouched) {
  m_home.WriteFile("outside.txt", "not the log\n");
  ASSERT_EQ(symlink((m_home.Dir() + "/outside.txt").c_str(), LogPath().c_str()), 0);
  EXPECT_FALSE(m_log.OpenLog(LogPath()));
  EXPECT_EQ(m_home.ReadFile("outside.txt"), "not the log\n");

  ASSERT_EQ(unlink(LogPath().c_str()), 0);
  ASSERT_EQ(mkfifo(LogPath().c_str(), 0600), 0);
  EXPECT_FALSE(m_log.OpenLog(LogPath()));
  EXPECT_FALSE(m_log.IsEnabled());
  ASSERT_EQ(m_messages.Texts().size(), 2u);
  for (const std::string& text : m_messages.Texts()) {
    EXPECT_EQ(text.rfind("ログファイルの作成に失敗しました\n", 0), 0u) << text;
  }
}

TEST_F(LogTest, FailedWriteStopsLoggingSilently) {
  ASSERT_TRUE(m_log.OpenLog(LogPath()));
  EXPECT_TRUE(m_log.IsEnabled());
  // A file size limit stands in for a full disk: the write fails with EFBIG.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // The default action of SIGXFSZ ends the process; ignored, it lets the write return EFBIG.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = old;
  // The whole line needs 43 bytes, so it cannot fit in 8. Only the soft limit is lowered, which
  // lets the old value be set again without privileges.
  tiny.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  m_log.WriteLogLine(BK_LOG_NOTICE, "disk full");
  // Restored before the expectations, as the limit holds for the whole process and would also hit
  // test output sent to a file. The limit goes first, while the signal is still ignored.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(m_log.IsEnabled());
  m_log.CloseLog();
  EXPECT_TRUE(m_messages.Entries().empty());
}

}  // namespace
