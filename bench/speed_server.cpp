/*
 * Answers HEAD and GET requests on loopback addresses that share one port, with a fixed small page
 * and an optional delay, and counts requests and open connections. One thread runs an epoll loop
 * over the listening sockets, the connections, a timer and a stop signal; delayed responses wait
 * in a queue that the timer drains. The connection map and that queue take no lock because the
 * running loop alone uses them, while the settings and counters shared with callers are guarded by
 * m_mutex. The destructor joins the thread before it closes the descriptors.
 */
#include "bench/speed_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Epoll tags above every fd: the stop signal, the timer, and the listening
// sockets (tag + address index).
constexpr uint64_t kTagStop = uint64_t(1) << 40;
constexpr uint64_t kTagTimer = kTagStop + 1;
constexpr uint64_t kTagListen = uint64_t(1) << 41;

constexpr const char* kBody = "<html></html>\n";

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

in_addr_t HostAddress(int host) { return htonl(INADDR_LOOPBACK + uint32_t(host)); }

// The dotted form of HostAddress.
std::string Address(int host) {
  const uint32_t a = INADDR_LOOPBACK + uint32_t(host);
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
         std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

// A non-blocking listening socket on 127.0.0.(host+1):port; port 0 picks one.
int ListenOn(int host, int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = HostAddress(host);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 1024) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// The response to one request head; "" for a method other than HEAD and GET.
std::string ResponseTo(const std::string& head, const std::string& lastModified, bool& close) {
  const bool head_only = head.rfind("HEAD ", 0) == 0;
  if (!head_only && head.rfind("GET ", 0) != 0) {
    close = true;
    return "HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  // The leading line break ties the match to the start of a header line. An HTTP/1.0 request line
  // with no headers still matches because the caller keeps the line break that ends the head.
  close = lower.find("\r\nconnection: close") != std::string::npos ||
          lower.find(" http/1.0\r\n") != std::string::npos;
  std::string response = "HTTP/1.1 200 OK\r\nServer: veldrin-speed\r\nLast-Modified: ";
  response += lastModified;
  response +=
      "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(strlen(kBody)) + "\r\n";
  if (close) response += "Connection: close\r\n";
  response += "\r\n";
  if (!head_only) response += kBody;
  return response;
}

}  // namespace

BKSpeedServer::BKSpeedServer(int hosts) : m_strLastModified("Wed, 15 Nov 1995 06:25:24 GMT") {
  if (!Listen(hosts)) return;
  m_fdEpoll = epoll_create1(EPOLL_CLOEXEC);
  m_fdTimer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  m_fdStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_fdEpoll < 0 || m_fdTimer < 0 || m_fdStop < 0) {
    m_strError = std::string("epoll, timerfd or eventfd: ") + strerror(errno);
    return;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kTagStop;
  epoll_ctl(m_fdEpoll, EPOLL_CTL_ADD, m_fdStop, &ev);
  ev.data.u64 = kTagTimer;
  epoll_ctl(m_fdEpoll, EPOLL_CTL_ADD, m_fdTimer, &ev);
  for (size_t i = 0; i < m_vecListen.size(); ++i) {
    ev.data.u64 = kTagListen + i;
    epoll_ctl(m_fdEpoll, EPOLL_CTL_ADD, m_vecListen[i], &ev);
  }
  m_vecOpen.assign(m_vecListen.size(), 0);
  m_vecPeak.assign(m_vecListen.size(), 0);
  // Started last, since Run uses the descriptors and both vectors without checking them; when an
  // earlier step fails there is no thread and m_strError says why.
  m_thread = std::thread([this] { Run(); });
}

BKSpeedServer::~BKSpeedServer() {
  // Not joinable when the constructor gave up early. Otherwise the write makes the eventfd
  // readable, which wakes epoll_wait and ends Run; the map may be walked only after the join.
  if (m_thread.joinable()) {
    uint64_t one = 1;
    (void)!write(m_fdStop, &one, sizeof one);
    m_thread.join();
  }
  for (auto& [fd, c] : m_mapConnections) close(fd);
  for (int fd : m_vecListen) close(fd);
  for (int fd : {m_fdEpoll, m_fdTimer, m_fdStop})
    if (fd >= 0) close(fd);
}

bool BKSpeedServer::Listen(int hosts) {
  hosts = std::clamp(hosts, 1, kMaxHosts);
  // The first address picks the port; another program may hold it on a later
  // address, so a few ports are tried.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // 0 asks for a new port on each attempt; the first ListenOn fills it in, and the later hosts
    // must get that same one.
    int port = 0;
    std::vector<int> fds;
    for (int h = 0; h < hosts; ++h) {
      int fd = ListenOn(h, port);
      if (fd < 0) break;
      fds.push_back(fd);
    }
    if (static_cast<int>(fds.size()) == hosts) {
      m_vecListen = std::move(fds);
      m_nPort = port;
      return true;
    }
    for (int fd : fds) close(fd);
  }
  m_strError =
      "no port free on all of " + Address(0) + "-" + Address(hosts - 1) + ": " + strerror(errno);
  return false;
}

std::string BKSpeedServer::Url(int host, const std::string& path) const {
  return "http://" + Address(host) + ":" + std::to_string(m_nPort) + path;
}

void BKSpeedServer::SetLastModified(const std::string& httpDate) {
  std::lock_guard lock(m_mutex);
  m_strLastModified = httpDate;
}

void BKSpeedServer::SetLatencyMs(int ms) {
  std::lock_guard lock(m_mutex);
  m_nLatencyMs = ms;
}

void BKSpeedServer::ResetPeak() {
  std::lock_guard lock(m_mutex);
  // Connections still open belong to the new period too, so the peak restarts at their number and
  // not at 0.
  m_vecPeak = m_vecOpen;
}

int BKSpeedServer::PeakPerHost() const {
  std::lock_guard lock(m_mutex);
  return m_vecPeak.empty() ? 0 : *std::max_element(m_vecPeak.begin(), m_vecPeak.end());
}

long BKSpeedServer::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_nRequests;
}

void BKSpeedServer::Run() {
  epoll_event events[256];
  for (;;) {
    int n = epoll_wait(m_fdEpoll, events, 256, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A client that closes one connection and opens the next finds both in
    // one batch: closes go first, so the peak counts only what was open at once.
    for (int i = 0; i < n; ++i) {
      const uint64_t tag = events[i].data.u64;
      if (tag == kTagStop) return;
      if (tag < kTagStop) {
        const int fd = static_cast<int>(tag);
        auto found = m_mapConnections.find(fd);
        if (found == m_mapConnections.end()) continue;
        if (events[i].events & (EPOLLHUP | EPOLLERR)) {
          Close(fd);
        } else {
          // Flush returns false once it has closed the connection; found is then invalid, so the
          // read must be skipped.
          if ((events[i].events & EPOLLOUT) && !Flush(fd, found->second)) continue;
          if (events[i].events & EPOLLIN) Read(fd);
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 == kTagTimer) FireTimers();
    }
    // Accepting last also keeps fd numbers apart: one closed in this batch is reused only after
    // the old connection's events have been handled.
    for (int i = 0; i < n; ++i) {
      const uint64_t tag = events[i].data.u64;
      if (tag >= kTagListen) Accept(static_cast<int>(tag - kTagListen));
    }
  }
}

void BKSpeedServer::Accept(int host) {
  for (;;) {
    int fd = accept4(m_vecListen[host], nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Connection& c = m_mapConnections[fd];
    c = Connection{};
    c.m_nHost = host;
    // The kernel reuses fd numbers, so the serial is what lets FireTimers tell this connection
    // from an earlier one with the same fd.
    c.m_nSerial = m_nNextSerial++;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.u64 = static_cast<uint64_t>(fd);
    epoll_ctl(m_fdEpoll, EPOLL_CTL_ADD, fd, &ev);
    std::lock_guard lock(m_mutex);
    int& open = m_vecOpen[host];
    ++open;
    m_vecPeak[host] = std::max(m_vecPeak[host], open);
  }
}

void BKSpeedServer::Read(int fd) {
  Connection& c = m_mapConnections[fd];
  char buffer[16384];
  bool eof = false;
  for (;;) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      c.m_strIn.append(buffer, static_cast<size_t>(got));
      continue;
    }
    // The end of the stream is only noted here, so complete requests already received are still
    // counted and answered or queued before the close below.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) eof = true;
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  int latency;
  std::string lastModified;
  {
    // Copied so that the lock is free again before Respond, which can reach Close, where it is
    // taken too. A changed setting thus applies from the next Read on.
    std::lock_guard lock(m_mutex);
    latency = m_nLatencyMs;
    lastModified = m_strLastModified;
  }
  // One read may bring several requests or part of one: each turn takes one head up to its blank
  // line, and an unfinished head stays in m_strIn for the next call. After a request that asks to
  // close, no more are taken.
  for (size_t end; !c.m_bCloseAfter && (end = c.m_strIn.find("\r\n\r\n")) != std::string::npos;) {
    const std::string head = c.m_strIn.substr(0, end + 2);
    c.m_strIn.erase(0, end + 4);
    bool close = false;
    std::string response = ResponseTo(head, lastModified, close);
    {
      std::lock_guard lock(m_mutex);
      ++m_nRequests;
    }
    c.m_bCloseAfter = close;
    if (latency > 0 || c.m_nWaiting > 0) {
      // Later requests of the connection queue behind the first; responses keep their order.
      ++c.m_nWaiting;
      m_due.push(
          {NowNs() + int64_t(latency) * 1000000, fd, c.m_nSerial, std::move(response), close});
      ArmTimer();
    } else {
      Respond(fd, c, std::move(response), close);
      // Respond may have closed the connection and destroyed what c refers to, so the map is asked
      // before c is used again.
      if (m_mapConnections.find(fd) == m_mapConnections.end()) return;
    }
  }
  // A client that went away takes its unsent responses with it.
  if (eof) Close(fd);
}

void BKSpeedServer::Respond(int fd, Connection& c, std::string response, bool last) {
  c.m_strOut += response;
  if (!Flush(fd, c)) return;
  if (last && c.m_strOut.empty()) Close(fd);
}

// Sends as much as the socket takes now. False means the connection was closed and c no longer
// exists, so callers must not touch it.
bool BKSpeedServer::Flush(int fd, Connection& c) {
  while (!c.m_strOut.empty()) {
    ssize_t sent = send(fd, c.m_strOut.data(), c.m_strOut.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno == EAGAIN) break;
    if (sent <= 0) {
      Close(fd);
      return false;
    }
    c.m_strOut.erase(0, static_cast<size_t>(sent));
  }
  epoll_event ev{};
  // EPOLLOUT is asked for only while bytes remain; an idle socket is nearly always writable and
  // would keep waking the level-triggered loop.
  ev.events = EPOLLIN | EPOLLRDHUP | (c.m_strOut.empty() ? 0u : uint32_t(EPOLLOUT));
  ev.data.u64 = static_cast<uint64_t>(fd);
  epoll_ctl(m_fdEpoll, EPOLL_CTL_MOD, fd, &ev);
  if (c.m_strOut.empty() && c.m_bCloseAfter && c.m_nWaiting == 0) {
    Close(fd);
    return false;
  }
  return true;
}

// Erasing the entry destroys the Connection, so references to it end here, and the host index is
// read before that. An fd not in the map is ignored. The epoll entry is removed while the fd is
// still open.
void BKSpeedServer::Close(int fd) {
  auto found = m_mapConnections.find(fd);
  if (found == m_mapConnections.end()) return;
  {
    std::lock_guard lock(m_mutex);
    --m_vecOpen[found->second.m_nHost];
  }
  m_mapConnections.erase(found);
  epoll_ctl(m_fdEpoll, EPOLL_CTL_DEL, fd, nullptr);
  close(fd);
}

void BKSpeedServer::ArmTimer() {
  itimerspec when{};
  if (!m_due.empty()) {
    // An all-zero time disarms the timer, as wanted for an empty queue, so a real deadline is at
    // least 1 ns. 2,500,000,000 becomes 2 s and 500,000,000 ns.
    const int64_t at = std::max<int64_t>(m_due.top().m_nAtNs, 1);
    when.it_value.tv_sec = at / 1000000000;
    when.it_value.tv_nsec = at % 1000000000;
  }
  timerfd_settime(m_fdTimer, TFD_TIMER_ABSTIME, &when, nullptr);
}

void BKSpeedServer::FireTimers() {
  uint64_t expirations;
  (void)!read(m_fdTimer, &expirations, sizeof expirations);
  const int64_t now = NowNs();
  // The loop stops at the first entry not yet due, so it relies on m_due keeping the earliest at
  // the top.
  while (!m_due.empty() && m_due.top().m_nAtNs <= now) {
    Due due = m_due.top();
    m_due.pop();
    auto found = m_mapConnections.find(due.m_fd);
    // The client may have gone, and its fd gone to a newer connection.
    if (found == m_mapConnections.end() || found->second.m_nSerial != due.m_nSerial) continue;
    Connection& c = found->second;
    // Counted down before Respond, because Flush closes a finished connection only when nothing is
    // waiting.
    --c.m_nWaiting;
    Respond(due.m_fd, c, std::move(due.m_strResponse), due.m_bLast);
  }
  ArmTimer();
}
