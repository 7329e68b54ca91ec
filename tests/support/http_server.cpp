/*
 * One thread polls the wake pipe, the listening socket and the open connections, cuts received
 * bytes into requests at the blank line and sends the reply that NextReply picks. The connections,
 * the held replies and the descriptors due for closing are locals of that thread and need no lock.
 * The queue, handler, hold count, request list and counters are shared with the test's thread
 * under m_mutex, while the gauge has its own mutex because several servers may report to one.
 * Descriptors to drop are gathered during a pass and closed at its end.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "store/ascii_case.h"

namespace {

// Returns a socket that is bound but not listening, owned by the caller. The failures checked
// after socket() close the descriptor before they throw.
int BoundSocket(int& port, const std::string& address = "127.0.0.1") {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Loopback only: a test never listens where another machine could reach it.
  if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
      (ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
    close(fd);
    throw std::runtime_error("not a loopback address: " + address);
  }
  // Port 0 lets the kernel choose a free port, which getsockname reads back below.
  addr.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return, where SIGPIPE could end the whole test process.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

struct Connection {
  int m_fd = -1;
  int m_nId = 0;
  std::string m_strBuffer;
  // Once set, incoming bytes are still read, so that the client's close is noticed, but they are
  // thrown away.
  bool m_bHung = false;
};

}  // namespace

std::string BKTestHttpServer::Request::Line() const {
  return m_strRaw.substr(0, m_strRaw.find("\r\n"));
}

bool BKTestHttpServer::Request::HasHeader(const std::string& name) const {
  std::string want = name + ":";
  size_t pos = m_strRaw.find("\r\n");
  // The search starts at the CR LF that ends the request line, so that line never matches. For
  // "GET / HTTP/1.1", "Host: a" and the blank line (27 bytes) pos goes 14, 23, 25, and 25 + 2
  // reaches the size and ends the loop.
  while (pos != std::string::npos && pos + 2 < m_strRaw.size()) {
    size_t start = pos + 2;
    if (BKStartsWithNoCase(std::string_view(m_strRaw).substr(start), want)) return true;
    pos = m_strRaw.find("\r\n", start);
  }
  return false;
}

std::string BKTestHttpServer::Request::Header(const std::string& name) const {
  std::string want = name + ":";
  size_t pos = m_strRaw.find("\r\n");
  while (pos != std::string::npos && pos + 2 < m_strRaw.size()) {
    size_t start = pos + 2;
    size_t end = m_strRaw.find("\r\n", start);
    if (BKStartsWithNoCase(std::string_view(m_strRaw).substr(start), want)) {
      // For "Host: a" starting at 16 and ending at 23, the length is 23 - 16 - 5 = 2, which gives
      // " a" before the leading space goes. A value of spaces only becomes empty.
      std::string value = m_strRaw.substr(start + want.size(), end - start - want.size());
      value.erase(0, value.find_first_not_of(' '));
      return value;
    }
    pos = end;
  }
  return "";
}

int BKTestServerGauge::MostRequestsAtOnce() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nMost;
}

std::vector<std::string> BKTestServerGauge::Arrivals() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_vecArrivals;
}

void BKTestServerGauge::Arrived(const std::string& what) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nMost = std::max(m_nMost, ++m_nNow);
  m_vecArrivals.push_back(what);
}

void BKTestServerGauge::Answered() {
  std::lock_guard<std::mutex> lock(m_mutex);
  --m_nNow;
}

BKTestHttpServer::BKTestHttpServer(const std::string& address, BKTestServerGauge* gauge)
    : m_strAddress(address), m_pGauge(gauge) {
  // The socket listens before the constructor returns, so a client may connect at once. The thread
  // starts last because Run uses both the socket and the pipe.
  m_fdListen = BoundSocket(m_nPort, address);
  if (listen(m_fdListen, 16) != 0 || pipe2(m_fdWake, O_CLOEXEC) != 0) {
    close(m_fdListen);
    throw std::runtime_error("listen failed");
  }
  m_thread = std::thread([this] { Run(); });
}

BKTestHttpServer::~BKTestHttpServer() {
  // The byte makes the pipe readable and so ends the poll in Run, which has no timeout. The
  // descriptors are closed only after the join, as the thread uses them until then.
  char c = 'x';
  (void)!write(m_fdWake[1], &c, 1);
  m_thread.join();
  close(m_fdListen);
  close(m_fdWake[0]);
  close(m_fdWake[1]);
}

std::string BKTestHttpServer::Url(const std::string& path) const {
  return "http://" + m_strAddress + ":" + std::to_string(m_nPort) + path;
}

void BKTestHttpServer::HoldReplies(int n) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nHold = n;
}

int BKTestHttpServer::MostConnectionsAtOnce() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nMostOpen;
}

void BKTestHttpServer::Queue(const Reply& reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_queue.push_back(reply);
}

void BKTestHttpServer::Queue(const std::string& bytes, BKAfter after) {
  Queue(Reply{bytes, after});
}

void BKTestHttpServer::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handler = std::move(handler);
}

std::vector<BKTestHttpServer::Request> BKTestHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

int BKTestHttpServer::Connections() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nConnections;
}

std::string BKTestHttpServer::Response(const std::string& status,
                                       const std::vector<std::string>& headers) {
  std::string text = "HTTP/1.1 " + status + "\r\n";
  bool hasLength = false;
  for (const std::string& h : headers) {
    text += h + "\r\n";
    if (BKStartsWithNoCase(h, "Content-Length:")) hasLength = true;
  }
  // Without a length, a client on a kept connection could not tell where the body ends.
  if (!hasLength) text += "Content-Length: 0\r\n";
  return text + "\r\n";
}

BKTestHttpServer::Reply BKTestHttpServer::NextReply(const Request& request) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before a reply is chosen, so a client that has its answer finds its request in
    // Requests().
    m_requests.push_back(request);
    if (!m_queue.empty()) {
      Reply reply = m_queue.front();
      m_queue.pop_front();
      return reply;
    }
    // A copy, so that SetHandler can replace the member while this one runs.
    handler = m_handler;
  }
  // Outside the lock: a handler may wait for the test's thread, which may be
  // asking this server something meanwhile.
  if (handler) return handler(request);
  return Reply{Response("500 No Script"), BKAfter::close};
}

void BKTestHttpServer::Run() {
  std::vector<Connection> connections;
  struct Held {
    int m_fd;
    Reply m_reply;
  };
  std::vector<Held> held;
  std::vector<int> closed;
  auto find = [&](int fd) {
    return std::find_if(connections.begin(), connections.end(),
                        [fd](const Connection& c) { return c.m_fd == fd; });
  };
  // Only notes a descriptor that is to be closed. Erasing the connection here would shift the list
  // while the read loop still holds a reference and an index into it.
  auto answer = [&](int fd, const Reply& reply) {
    SendAll(fd, reply.m_strBytes);
    if (m_pGauge) m_pGauge->Answered();
    auto c = find(fd);
    if (reply.m_after == BKAfter::close) {
      closed.push_back(fd);
    } else if (reply.m_after == BKAfter::hang && c != connections.end()) {
      c->m_bHung = true;
    }
  };
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({m_fdWake[0], POLLIN, 0});
    fds.push_back({m_fdListen, POLLIN, 0});
    // Entry i of fds belongs to connections[i - 2], which holds because the list does not change
    // until the reads are done.
    for (const Connection& c : connections) fds.push_back({c.m_fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) break;
    // Reads (and so closes seen) before new connections: a client that drops
    // one connection and opens another never counts as having both open.
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Connection& c = connections[i - 2];
      char buffer[4096];
      ssize_t n = recv(c.m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed.push_back(c.m_fd);
        continue;
      }
      if (c.m_bHung) continue;
      c.m_strBuffer.append(buffer, static_cast<size_t>(n));
      size_t end;
      // One read may bring several requests or part of one; an incomplete rest stays in the buffer
      // for the next read.
      while (!c.m_bHung && (end = c.m_strBuffer.find("\r\n\r\n")) != std::string::npos) {
        Request request{c.m_strBuffer.substr(0, end + 4), c.m_nId};
        c.m_strBuffer.erase(0, end + 4);
        if (m_pGauge) m_pGauge->Arrived(m_strAddress + " " + request.Line());
        Reply reply = NextReply(request);
        int hold;
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          hold = m_nHold;
        }
        // With a hold of 3, two replies are parked and the third request releases all three in
        // order of arrival. A hold of 0 or 1 answers at once.
        if (hold > 1) {
          held.push_back({c.m_fd, reply});
          if (static_cast<int>(held.size()) < hold) break;
          const std::vector<Held> due = std::move(held);
          // A moved-from vector has no specified contents, so it is emptied before it is used
          // again.
          held.clear();
          for (const Held& h : due) answer(h.m_fd, h.m_reply);
          break;
        }
        answer(c.m_fd, reply);
        if (reply.m_after == BKAfter::close) break;
      }
    }
    if (fds[1].revents & POLLIN) {
      int fd = accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections.push_back({fd, ++m_nConnections, "", false});
        m_nMostOpen = std::max(m_nMostOpen, ++m_nOpen);
      }
    }
    std::sort(closed.begin(), closed.end());
    // A descriptor can be noted twice in one pass, by a released reply that closes it and by its
    // own failed read.
    closed.erase(std::unique(closed.begin(), closed.end()), closed.end());
    for (int fd : closed) {
      auto c = find(fd);
      if (c == connections.end()) continue;
      close(fd);
      connections.erase(c);
      // The kernel may give the same number to the next connection, which would otherwise receive
      // a reply meant for this one.
      std::erase_if(held, [fd](const Held& h) { return h.m_fd == fd; });
      std::lock_guard<std::mutex> lock(m_mutex);
      --m_nOpen;
    }
    closed.clear();
  }
  for (const Connection& c : connections) close(c.m_fd);
}

// Holding the bound socket keeps the kernel from giving the port to another program that might
// listen on it.
BKRefusingPort::BKRefusingPort() { m_fd = BoundSocket(m_nPort); }

BKRefusingPort::~BKRefusingPort() { close(m_fd); }
