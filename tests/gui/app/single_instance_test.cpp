// Two starts of the real program with the same runtime directory: the second
// hands over to the first and ends; with the lock held but no window to talk
// to, a start of the window program ends silently too. (veldrin without a
// command becomes the window program in the same process, so its pid is the
// window's.)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/defs.h>
#include <wx/snglinst.h>
#include <wx/string.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "gui/app/instance_link.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

// Exit status, or -1 when the process is still running after the wait.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

bool WaitFor(const std::string& path, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  if (WaitExit(pid, std::chrono::seconds(10)) == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

TEST(SingleInstance, SecondStartRaisesTheFirstAndEnds) {
  BKTempHome home;
  BKScopedEnv runtime("XDG_RUNTIME_DIR", home.Dir());
  BKVeldrinProcess firstRun(home, {"--home", home.Dir()});
  const pid_t first = firstRun.Pid();
  ASSERT_GT(first, 0);
  // The socket appears once the first window is on screen.
  ASSERT_TRUE(WaitFor(BKInstanceLink::SocketPath(), std::chrono::seconds(20)));

  BKVeldrinProcess secondRun(home, {"--home", home.Dir()});
  const pid_t second = secondRun.Pid();
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitExit(second, std::chrono::seconds(20)), 0);
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance must keep running";
  // The first still answers a raise request as the second start made it.
  EXPECT_TRUE(BKInstanceLink::AskToRaise());
  Stop(first);
}

TEST(SingleInstance, LockWithoutWindowEndsSilently) {
  BKTempHome home;
  BKScopedEnv runtime("XDG_RUNTIME_DIR", home.Dir());
  wxSingleInstanceChecker lock;
  ASSERT_TRUE(lock.Create(wxString::FromUTF8(BKInstanceLink::InstanceName()),
                          wxString::FromUTF8(home.Dir())));
  BKVeldrinProcess run(home, {"--home", home.Dir()}, {}, VELDRIN_WINDOW_EXE);
  const pid_t start = run.Pid();
  ASSERT_GT(start, 0);
  int status = WaitExit(start, std::chrono::seconds(20));
  if (status == -1) Stop(start);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists(BKInstanceLink::SocketPath()));
}

}  // namespace
