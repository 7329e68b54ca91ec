#include "cli/terminal_progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

TEST(TerminalProgressTest, FitColumnsCountsWideCharactersTwice) {
  struct Row {
    std::string text;
    int columns;
    std::string fitted;
  };
  const Row rows[] = {
      {"abcdef", 4, "abcd"},
      {"調査の開始", 5, "調査"},         // two columns each: a third would need 6
      {"ｱｲﾃﾑ取得", 5, "ｱｲﾃﾑ"},           // half-width katakana take one
      {"ab\xE3\x81", 10, "ab\xE3\x81"},  // a cut character at the end is kept as it is
      {"short", 80, "short"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(BKFitColumns(row.text, row.columns), row.fitted) << row.text;
}

TEST(TerminalProgressTest, OnATerminalOneLineIsRedrawn) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  FILE* out = fdopen(slave, "w");
  ASSERT_NE(out, nullptr);
  {
    BKProgress progress;
    BKTerminalProgress line(progress, out);
    line.Show();
    progress.m_nTotal = 3;
    progress.m_strStatusPrefix = "http://127.0.0.1/a";
    progress.SetStatusLine("http://127.0.0.1/a\nサーバーに情報要求を送信します。");
    progress.m_nDone = 1;
    progress.SetProgress(50);
    EXPECT_FALSE(progress.IsCancelled());
    line.Destroy();
  }
  fclose(out);
  std::string bytes;
  char buffer[4096];
  fcntl(master, F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(n));
  close(master);
  EXPECT_NE(bytes.find("\r\033[K50% 1/3 http://127.0.0.1/a  サーバーに情報要求を送信します。"),
            std::string::npos)
      << bytes;
  EXPECT_EQ(bytes.find('\n'), bytes.size() - 1);  // only the closing line end
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

// Not a terminal (a log, cron's mail): the first surveyed item, then at most
// a line a second, and the last item however soon it came; items that were
// not probed and the start print nothing.
TEST(TerminalProgressTest, PlainLinesComeAtMostOnceASecondAndTheLastAlways) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE* out = fdopen(fds[1], "w");
  ASSERT_NE(out, nullptr);
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  {
    BKProgress progress;
    BKTerminalProgress line(progress, out, [&] { return now; });
    line.Show();
    progress.m_nTotal = 1000;
    progress.SetProgress(0);  // the start
    for (int i = 1; i <= 1000; ++i) {
      progress.m_nDone = i;
      if (i % 10 != 0) {  // every tenth is not probed
        progress.m_nSurveyed++;
        progress.m_strLastDone = "http://127.0.0.1/" + std::to_string(i);
      }
      now += std::chrono::milliseconds(3);  // 3 s in all
      progress.SetProgress(i / 10);
    }
    line.Destroy();
  }
  fclose(out);
  const std::string bytes = ReadAll(fds[0]);
  close(fds[0]);
  EXPECT_EQ(bytes,
            "0% 1/1000 http://127.0.0.1/1\n"
            "33% 335/1000 http://127.0.0.1/335\n"
            "66% 669/1000 http://127.0.0.1/669\n"
            "100% 1000/1000 http://127.0.0.1/999\n");
}

// A stop signal cancels the model, and says so at once where no line is redrawn;
// an ignored one (nohup) stays ignored, and Destroy gives each its old handling.
TEST(TerminalProgressTest, AStopSignalCancelsTheModelWhileShown) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE* out = fdopen(fds[1], "w");
  ASSERT_NE(out, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  struct sigaction savedTerm {
  }, savedHup{};
  sigaction(SIGTERM, &ignore, &savedTerm);
  sigaction(SIGHUP, &fallback, &savedHup);
  {
    BKProgress progress;
    BKTerminalProgress line(progress, out);
    line.Show();
    raise(SIGTERM);
    EXPECT_FALSE(progress.IsCancelled());
    raise(SIGHUP);
    EXPECT_TRUE(progress.IsCancelled());
    line.Destroy();
  }
  struct sigaction term {
  }, hup{};
  sigaction(SIGTERM, &savedTerm, &term);
  sigaction(SIGHUP, &savedHup, &hup);
  EXPECT_EQ(term.sa_handler, SIG_IGN);
  EXPECT_EQ(hup.sa_handler, SIG_DFL);
  fclose(out);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  EXPECT_EQ(bytes, "veldrin: stopping after the item in hand (a second Ctrl+C stops at once)\n");
}

}  // namespace
