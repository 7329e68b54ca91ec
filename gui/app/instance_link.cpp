/*
 * Carries a one-line request and reply over a per-user Unix-domain socket. Listen hands the
 * listening descriptor to GLib, whose main loop calls OnIncoming for a waiting connection; that
 * runs the stored callback and answers. AskToRaise is the client end and succeeds only when the
 * exact reply comes back. Both ends build the same path from RuntimeDir and InstanceName, and both
 * read through ReadLine.
 */
#include "gui/app/instance_link.h"

#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaisedReply[] = "raised\n";
constexpr int kReplyWaitMs = 3000;

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The terminating zero must fit too: with Linux's 108-byte sun_path, 107 characters pass and 108
  // are refused.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads what arrives within the wait, up to a line end or the buffer's size.
std::string ReadLine(int fd, int waitMs) {
  std::string text;
  char buf[64];
  // The size is tested before each read, so 63 bytes without a line end allow one more read, up to
  // 127 in all.
  while (text.find('\n') == std::string::npos && text.size() < sizeof buf) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

std::string BKInstanceLink::RuntimeDir() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  return dir && *dir ? dir : "/tmp";
}

std::string BKInstanceLink::InstanceName() {
  return "Orvane_Veldrin_V100-" + std::to_string(getuid());
}

std::string BKInstanceLink::SocketPath() { return RuntimeDir() + "/" + InstanceName() + ".sock"; }

bool BKInstanceLink::Listen(std::function<void()> onRaise) {
  Close();
  sockaddr_un addr;
  std::string path = SocketPath();
  if (!MakeAddress(path, addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // bind fails on a path that already exists, even when nobody listens there.
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  m_strPath = path;
  m_onRaise = std::move(onRaise);
  // The GLib main loop under the toolkit also runs inside modal dialogs, so a
  // request is served while one is open.
  m_nSource = g_unix_fd_add(fd, G_IO_IN,
                            reinterpret_cast<GUnixFDSourceFunc>(&BKInstanceLink::OnIncoming), this);
  return true;
}

void BKInstanceLink::Close() {
  // The source goes before its descriptor is closed, or GLib would go on polling a number that may
  // be reused.
  if (m_nSource) g_source_remove(m_nSource);
  m_nSource = 0;
  if (m_fd >= 0) {
    close(m_fd);
    unlink(m_strPath.c_str());
  }
  m_fd = -1;
}

int BKInstanceLink::OnIncoming(int fd, unsigned, void* self) {
  auto* link = static_cast<BKInstanceLink*>(self);
  int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return G_SOURCE_CONTINUE;
  if (ReadLine(client, kReplyWaitMs) == kRaiseRequest) {
    if (link->m_onRaise) link->m_onRaise();
    // Sent after the callback has returned, and without the terminating zero, which would spoil
    // the other end's exact comparison.
    ssize_t ignored = write(client, kRaisedReply, sizeof kRaisedReply - 1);
    (void)ignored;
  }
  close(client);
  return G_SOURCE_CONTINUE;
}

bool BKInstanceLink::AskToRaise() {
  sockaddr_un addr;
  if (!MakeAddress(SocketPath(), addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            write(fd, kRaiseRequest, sizeof kRaiseRequest - 1) ==
                static_cast<ssize_t>(sizeof kRaiseRequest - 1) &&
            ReadLine(fd, kReplyWaitMs) == kRaisedReply;
  close(fd);
  return ok;
}
