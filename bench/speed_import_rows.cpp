// The import100k rows: a whole import of a 100,000-link export against the
// plain file writer, and --resume of that import killed half-way against the
// writer writing what is left.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/speed_rows.h"
#include "bench/speed_table.h"
#include "bench/speed_scratch.h"

extern char** environ;

namespace {

// Links the import's record stays behind the items it has named: two of its
// batches of new files.
constexpr long long kRecordLag = 8192;

// How many links the import's progress record in home vouches for; 0 while
// it says nothing.
long long RecordedLinks(const std::string& home) {
  long long links = 0;
  DIR* dir = opendir(home.c_str());
  if (!dir) return 0;
  while (const dirent* e = readdir(dir)) {
    if (std::string(e->d_name).rfind("Import-", 0) != 0) continue;
    std::ifstream in(home + "/" + e->d_name);
    std::stringstream text;
    text << in.rdbuf();
    const std::string record = text.str();
    const size_t at = record.rfind("\"links\":");
    if (at != std::string::npos) links = std::atoll(record.c_str() + at + 8);
  }
  closedir(dir);
  return links;
}

// Runs request (an import into home) and kills it with SIGKILL, as a crash
// would, once its record vouches for `links` links; false when it ended first.
bool KillOnceRecorded(const BKRunRequest& request, const std::string& home, long long links) {
  std::vector<std::string> args = request.m_vecArgs, env = request.m_vecEnv;
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  for (;;) {
    if (RecordedLinks(home) >= links) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return true;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

void BKSpeedBench::Import100kRows() {
  const int folders = Scaled(1000, 250), links = 100;
  const long long total = static_cast<long long>(folders) * links;
  const std::string file = Dir("import100k.html");
  const std::string whole =
      "import " + BKThousands(total) + " links (" + BKThousands(folders) + " folders)";
  const std::string resume = "--resume of that import killed at half";
  const std::string writerText = "mkdir + create + write each file";
  if (BKSpeedWriteExport(file, folders, links, 0) == 0) {
    m_vecRows.push_back(BKSkippedRow(whole, writerText, "≤ 1.5×", "no export file written"));
    m_vecRows.push_back(BKSkippedRow(resume, writerText, "≤ 1.5×", "no export file written"));
    return;
  }
  int run = 0;
  auto writer = [&](int writeFolders, double& seconds) {
    const std::string dir = Dir("bare-" + std::to_string(run));
    BKSpeedMakeDirs(dir);
    BKRun r;
    const bool ok =
        Run("the file writer",
            Baseline({"write", dir, std::to_string(writeFolders), std::to_string(links)}), r);
    BKSpeedRemoveTree(dir);
    seconds = r.m_dSeconds;
    return ok;
  };
  TimedRow(
      whole, writerText, 1.5, false, [&](double& seconds) { return writer(folders, seconds); },
      [&](double& seconds) {
        BKRun r;
        const bool ok = Import(file, total, "import100k-home-" + std::to_string(run++), r);
        seconds = r.m_dSeconds;
        return ok;
      });

  // Each round kills a fresh import at about half (untimed); the writer then
  // writes as many files as the resume has left to write, and the resume
  // finishes it. The record vouches for links a few thousand behind those
  // named (only what a sync has passed counts), so the kill comes that much
  // before half on the record's count.
  const long long vouched = std::max(1LL, total / 2 - kRecordLag);
  std::string home;
  std::vector<double> leftRuns;
  auto killed = [&](double& seconds) {
    home = Dir("resume100k-home-" + std::to_string(run++));
    BKSpeedMakeHome(home);
    if (!KillOnceRecorded(Veldrin(home, {"import-bookmarks", file}), home, vouched)) {
      m_vecNotes.push_back("the import to be resumed ended before it was half done");
      return false;
    }
    const long long left = total - BKSpeedCountItems(home + "/Data/BookMark");
    leftRuns.push_back(static_cast<double>(left));
    sync();
    return writer(static_cast<int>((left + links / 2) / links), seconds);
  };
  auto resumed = [&](double& seconds) {
    BKRun r;
    bool ok = Run("veldrin import-bookmarks --resume",
                  Veldrin(home, {"import-bookmarks", file, "--resume"}), r);
    const long long items = BKSpeedCountItems(home + "/Data/BookMark");
    if (ok && items != total) {
      m_vecNotes.push_back("veldrin import-bookmarks --resume left " + BKThousands(items) +
                           " items of " + BKThousands(total) + " links");
      ok = false;
    }
    BKSpeedRemoveTree(home);
    seconds = r.m_dSeconds;
    return ok;
  };
  if (TimedRow(resume, writerText + " left", 1.5, false, killed, resumed)) {
    m_vecNotes.push_back(resume + ": killed by SIGKILL once its record vouched for " +
                         BKThousands(vouched) + " links; the resume had a median of " +
                         BKThousands(static_cast<long long>(BKMedian(leftRuns))) +
                         " links left to write");
  }
  BKSpeedRemoveTree(file);
}
