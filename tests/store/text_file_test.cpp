#include "store/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>

#include "store/file_update.h"
#include "support/scratch_dir.h"

namespace {

// Only regular files of a sane size are read; nothing hangs or fills memory.
TEST(TextFileTest, ReaderRefusesWhatIsNoTextFile) {
  BKScratchDir dir;
  ASSERT_EQ(mkfifo(dir.Path("fifo.url").c_str(), 0644), 0);
  symlink("/dev/zero", dir.Path("zero.url").c_str());
  BKWriteTestFile(dir.Path("big.url"), std::string(100, 'x'));
  mkdir(dir.Path("folder.url").c_str(), 0755);

  struct Case {
    const char* name;
    BKFileCause cause;
  };
  const Case cases[] = {
      {"fifo.url", BKFileCause::accessDenied}, {"zero.url", BKFileCause::accessDenied},
      {"big.url", BKFileCause::accessDenied},  {"folder.url", BKFileCause::accessDenied},
      {"none.url", BKFileCause::fileNotFound}, {"none/x.url", BKFileCause::badPath},
  };
  // The listing's reader takes no lock but refuses the same.
  for (auto readFile : {BKReadWholeFile, BKReadListedFile}) {
    for (const Case& c : cases) {
      std::string bytes = "stale";
      BKFileError error;
      bool openFailed = false;
      EXPECT_FALSE(readFile(dir.Path(c.name), bytes, error, &openFailed, 99)) << c.name;
      EXPECT_TRUE(openFailed) << c.name;
      EXPECT_EQ(error.m_cause, c.cause) << c.name;
      EXPECT_EQ(bytes, "") << c.name;
    }
    std::string bytes;
    BKFileError error;
    EXPECT_TRUE(readFile(dir.Path("big.url"), bytes, error, nullptr, 100));
    EXPECT_EQ(bytes.size(), 100u);
  }
}

// Whether the thread is napping between two tries of a lock.
bool IsNapping(pid_t tid) {
  // The first field is the number of the system call the thread is blocked in
  // ("running" while it runs).
  const std::string text = BKReadTestFile("/proc/self/task/" + std::to_string(tid) + "/syscall");
  const long number = std::strtol(text.c_str(), nullptr, 10);
  return !text.empty() && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
}

using BKReader = bool (*)(const std::string& path, std::string& bytes, BKFileError& error);

// A read made while another process rewrites the file under its lock waits
// for it and reads the new content, instead of failing with a sharing violation.
void ExpectReaderWaitsForTheWriter(const std::string& path, BKReader readFile) {
  int locked[2], go[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(locked[0]);
    close(go[1]);  // so that a test that gave up ends this writer too
    BKFileError error;
    BKUpdateStatus status = BKUpdateFile(
        path,
        [&](bool, std::string& bytes) {
          char c = 'l';
          if (write(locked[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
          bytes = "new";
          return BKEditAnswer::write;
        },
        {}, error);
    _exit(status == BKUpdateStatus::written ? 0 : 1);
  }
  close(locked[1]);
  close(go[0]);
  char c;
  ASSERT_EQ(read(locked[0], &c, 1), 1);  // the writer holds the lock now

  std::atomic<pid_t> readerTid{0};
  std::string bytes;
  bool read = false;
  std::thread reader([&] {
    readerTid = static_cast<pid_t>(syscall(SYS_gettid));
    BKFileError error;
    read = readFile(path, bytes, error);
  });
  // Let the writer go once the reader is seen waiting for the lock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((readerTid == 0 || !IsNapping(readerTid)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(readerTid != 0 && IsNapping(readerTid));
  EXPECT_EQ(write(go[1], "g", 1), 1);
  reader.join();
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(read);
  EXPECT_EQ(bytes, "new");
  close(locked[0]);
  close(go[1]);
}

TEST(TextFileTest, LockedReaderWaitsForAWriterAndReadsItsNewContent) {
  BKScratchDir dir;
  BKWriteTestFile(dir.Path("a.url"), "old");
  ExpectReaderWaitsForTheWriter(
      dir.Path("a.url"), [](const std::string& path, std::string& bytes, BKFileError& error) {
        return BKReadWholeFile(path, bytes, error);
      });
}

TEST(TextFileTest, SplitLinesTakesLfAndCrLf) {
  EXPECT_EQ(BKSplitLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(BKSplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(BKSplitLines("").empty());
  EXPECT_EQ(BKJoinLinesCRLF({"a", ""}), "a\r\n\r\n");
}

}  // namespace
