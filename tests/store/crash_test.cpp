// A writer killed at every step of its batched writes leaves each item with
// its whole old or whole new content, never empty, and the temporaries it left
// are gone after the next run that writes in the folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include "store/file_update.h"
#include "support/crash_writer/crash_content.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace {

// Runs the writer for round in dir, killed at its faultStep-th write step.
// Gives the wait status.
int RunWriter(const std::string& dir, int round, int faultStep) {
  std::vector<std::string> env = {"VELDRIN_WRITE_FAULT=" + std::to_string(faultStep)};
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("VELDRIN_WRITE_FAULT=", 0) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = VELDRIN_CRASH_WRITER, folder = dir, roundText = std::to_string(round);
  char* argv[] = {exe.data(), folder.data(), roundText.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::set<std::string> Temps(const BKScratchDir& dir) {
  std::set<std::string> temps;
  for (const std::string& name : dir.Names()) {
    if (BKIsTempFileName(name)) temps.insert(name);
  }
  return temps;
}

TEST(CrashTest, KilledBatchLeavesEveryItemOldOrNew) {
  BKScratchDir dir;
  // lastRound[i]: the round whose content item i holds; -1: not there yet.
  std::vector<int> lastRound(kBKCrashItems, -1);
  for (int i = 0; i < kBKCrashExisting; ++i) {
    BKWriteTestFile(dir.Path("item" + std::to_string(i) + ".url"), BKCrashContent(0, i));
    lastRound[i] = 0;
  }
  int kills = 0, killsLeavingTemps = 0;
  std::set<std::string> leftBefore;
  bool completed = false;
  for (int step = 1; step < 400 && !completed; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    const int round = step;
    const int status = RunWriter(dir.Dir(), round, step);
    completed = WIFEXITED(status);
    if (completed) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      ++kills;
    }

    for (int i = 0; i < kBKCrashItems; ++i) {
      const std::string path = dir.Path("item" + std::to_string(i) + ".url");
      const std::set<std::string> names = dir.Names();
      if (names.count("item" + std::to_string(i) + ".url") == 0) {
        EXPECT_EQ(lastRound[i], -1) << "item " << i << " vanished";
        EXPECT_FALSE(completed) << "item " << i << " not created";
        continue;
      }
      const std::string bytes = BKReadTestFile(path);
      if (bytes == BKCrashContent(round, i)) {
        lastRound[i] = round;
      } else {
        EXPECT_TRUE(lastRound[i] >= 0 && bytes == BKCrashContent(lastRound[i], i))
            << "item " << i << " holds neither its old nor its new content: " << bytes.size()
            << " bytes";
        EXPECT_FALSE(completed);
      }
    }

    // The temporaries a killed run left are gone once the next run has written.
    const std::set<std::string> left = Temps(dir);
    for (const std::string& name : leftBefore) EXPECT_EQ(left.count(name), 0u) << name;
    if (!left.empty()) ++killsLeavingTemps;
    if (completed) {
      EXPECT_TRUE(left.empty());
    }
    leftBefore = left;
  }
  EXPECT_TRUE(completed);
  // Every step was tried: renames, links and syncs were all interrupted.
  EXPECT_GT(kills, kBKCrashItems * 2);
  EXPECT_GT(killsLeavingTemps, 0);
}

}  // namespace
