/*
 * Starts one program with a controlled environment and fixed descriptors, waits for it and
 * measures it from the outside. BKRunProgram builds the strings, takes pointers into them, spawns
 * the child, reaps it and then reads the captured files back. Output goes to fixed names in the
 * scratch directory, so two runs sharing that directory must not overlap.
 */
#include "bench/speed_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace {

// The monotonic clock doesn't jump when the system time is set, so differences stay true.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsProxyVariable(const char* entry) {
  static const char* const kNames[] = {
      "http_proxy=", "HTTP_PROXY=", "https_proxy=", "HTTPS_PROXY=", "all_proxy=", "ALL_PROXY="};
  for (const char* name : kNames)
    if (std::strncmp(entry, name, std::strlen(name)) == 0) return true;
  return false;
}

// The inherited environment without proxies, in which extra replaces variables of the same name.
// With "TZ=Asia/Tokyo" in extra an inherited "TZ=UTC" is dropped, but "TZDIR=..." stays, since the
// "=" is part of the comparison.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (IsProxyVariable(*e)) continue;
    const char* eq = std::strchr(*e, '=');
    const std::string name(*e, eq ? size_t(eq - *e) : std::strlen(*e));
    bool replaced = false;
    for (const std::string& x : extra) replaced |= x.rfind(name + "=", 0) == 0;
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into the given strings, which must outlive them unchanged; the null ends the
// array as exec expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

BKRun BKRunProgram(const BKRunRequest& request) {
  BKRun run;
  const std::string out = request.m_bKeepOutput ? request.m_strScratch + "/stdout" : "/dev/null";
  const std::string err = request.m_strScratch + "/stderr";
  std::vector<std::string> args = request.m_vecArgs, env = Environment(request.m_vecEnv);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const double start = Now();
  pid_t pid;
  // posix_spawnp returns the error number itself, so the message is made from that and not from
  // errno.
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    run.m_strErrors = args[0] + ": " + std::strerror(failed);
    return run;
  }
  run.m_bStarted = true;
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where getrusage would mix in children reaped
  // earlier. A signal can interrupt the wait, so it is repeated.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.m_dSeconds = Now() - start;
  run.m_dCpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.m_nPeakKb = usage.ru_maxrss;
  run.m_nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (request.m_bKeepOutput) run.m_strOutput = ReadAll(out);
  run.m_strErrors = ReadAll(err);
  // The last lines say why it failed; a survey's progress lines come before them.
  if (run.m_strErrors.size() > 400) run.m_strErrors.erase(0, run.m_strErrors.size() - 400);
  return run;
}

// Empty PATH entries, which a shell takes as the current directory, are skipped.
bool BKHaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}
