#pragma once
// Runs the built program (VELDRIN_EXE, defined by the test target) as a child
// process: no shell, VELDRIN_HOME taken out of its environment, standard input
// from /dev/null, standard output and error caught in files of the home.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/temp_home.h"

extern char** environ;

struct BKRunResult {
  int status = -1;  // exit status, -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string out, err;
};

class BKVeldrinProcess {
 public:
  // args go to the program as they are (add --home yourself); prefix names a
  // program that starts ours, e.g. {"unshare", "-n"}; program is the built
  // veldrin unless named (a copy of it, the window program).
  BKVeldrinProcess(const BKTempHome& home, const std::vector<std::string>& args,
                   std::vector<std::string> prefix = {}, const std::string& program = VELDRIN_EXE)
      : m_home(home) {
    std::vector<std::string> all = std::move(prefix);
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("VELDRIN_HOME=", 0) != 0) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (home.Dir() + "/stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (home.Dir() + "/stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  BKVeldrinProcess(const BKVeldrinProcess&) = delete;
  BKVeldrinProcess& operator=(const BKVeldrinProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  BKRunResult Wait() {
    BKRunResult run;
    int status = 0;
    waitpid(m_pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.out = m_home.ReadFile("stdout");
    run.err = m_home.ReadFile("stderr");
    return run;
  }

 private:
  const BKTempHome& m_home;
  pid_t m_pid = -1;
};
