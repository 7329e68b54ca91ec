#include "cli/terminal_prompt.h"

#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "store/text_file.h"
#include "survey/progress.h"

namespace {

// RAII for the /dev/tty descriptor.
struct TtyFd {
  int m_fd;
  ~TtyFd() {
    if (m_fd >= 0) close(m_fd);
  }
};

// What the user cannot be shown changes nothing about the answer.
void Say(int fd, const std::string& text) { BKWriteAll(fd, text); }

// How often a prompt looks whether the run was cancelled meanwhile.
constexpr int kCancelLookMs = 100;

// One line without its line end. False at end of input, on Ctrl+C (the
// survey's interrupt handler does not restart the wait) or once the run is
// cancelled, whichever thread the stop signal reached.
bool ReadLine(int fd, std::string& line, const BKProgress* run) {
  line.clear();
  for (;;) {
    if (run && run->IsCancelled()) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, kCancelLookMs);
    if (polled < 0) return false;
    if (polled == 0) continue;
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
}

}  // namespace

bool BKTerminalCredentialsPrompt::AskCredentials(const std::string& url, std::string& user,
                                                 std::string& password) {
  if (!isatty(STDIN_FILENO)) return false;
  TtyFd tty{open("/dev/tty", O_RDWR | O_CLOEXEC)};
  if (tty.m_fd < 0) return false;
  Say(tty.m_fd,
      "\n" + url + " asks for a user name and password (empty user name: skip).\nUser name: ");
  if (!ReadLine(tty.m_fd, user, m_pRun) || user.empty()) {
    Say(tty.m_fd, "\n");
    return false;
  }
  Say(tty.m_fd, "Password: ");
  termios saved{};
  bool haveSaved = tcgetattr(tty.m_fd, &saved) == 0;
  if (haveSaved) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(tty.m_fd, TCSAFLUSH, &quiet);
  }
  bool ok = ReadLine(tty.m_fd, password, m_pRun);
  if (haveSaved) tcsetattr(tty.m_fd, TCSAFLUSH, &saved);
  Say(tty.m_fd, "\n");
  if (!ok) {
    explicit_bzero(password.data(), password.size());
    password.clear();
  }
  return ok;
}
