#include "cli/import_progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

std::string Drain(int fd) {
  std::string bytes;
  char buffer[4096];
  fcntl(fd, F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

// On a terminal the line shows percent, KiB and what was made; elsewhere the
// import prints nothing. Ctrl+C makes the next report answer stop.
TEST(TerminalImportProgress, ShowsTheLineOnATerminalOnlyAndCtrlCStops) {
  for (const bool terminal : {true, false}) {
    int reader = -1, writer = -1;
    if (terminal) {
      ASSERT_EQ(openpty(&reader, &writer, nullptr, nullptr, nullptr), 0);
    } else {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      reader = fds[0];
      writer = fds[1];
    }
    FILE* out = fdopen(writer, "w");
    ASSERT_NE(out, nullptr);
    BKImportCounts counts;
    counts.m_nItems = 3;
    counts.m_nKept = 1;
    counts.m_nFolders = 2;
    {
      BKTerminalImportProgress progress(out);
      const BKImportProgressFn hook = progress.Hook(&counts);
      EXPECT_TRUE(hook(2048, 4097)) << terminal;
      raise(SIGINT);
      EXPECT_FALSE(hook(3000, 4097)) << terminal;
    }
    fclose(out);
    const std::string bytes = Drain(reader);
    close(reader);
    if (terminal) {
      EXPECT_NE(bytes.find("\r\033[K49% 2/5 KiB  4 links, 2 folders"), std::string::npos) << bytes;
    } else {
      EXPECT_EQ(bytes,
                "veldrin: stopping after the item in hand (a second Ctrl+C stops at once)\n");
    }
  }
}

}  // namespace
