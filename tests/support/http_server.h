#pragma once
// A scripted HTTP server on a loopback address (127.0.0.1 unless told) for
// tests: it runs on its own thread, answers each request with exactly the
// bytes it was given, records every raw request, and can keep connections
// alive, hold one open without answering, or close it. It counts the most
// connections it had open at once, and can hold its replies back until
// several requests wait together. Stops (and closes everything) on
// destruction.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What several servers see together: requests waiting for their reply at
// once, and the order requests arrived in ("ADDRESS REQUEST-LINE").
class BKTestServerGauge {
 public:
  int MostRequestsAtOnce() const;
  std::vector<std::string> Arrivals() const;

 private:
  friend class BKTestHttpServer;
  void Arrived(const std::string& what);
  void Answered();

  mutable std::mutex m_mutex;
  int m_nNow = 0;
  int m_nMost = 0;
  std::vector<std::string> m_vecArrivals;
};

class BKTestHttpServer {
 public:
  enum class BKAfter {
    keepOpen,  // wait for the next request on the same connection
    close,     // close the connection after the reply
    hang,      // send the reply (may be empty) and then never answer again
  };
  struct Reply {
    std::string m_strBytes;  // sent as they are
    BKAfter m_after = BKAfter::keepOpen;
  };
  struct Request {
    std::string m_strRaw;      // request line and headers, up to and with the blank line
    int m_nConnection = 0;     // 1 for the first accepted connection, 2 for the next...
    std::string Line() const;  // the request line without CR LF
    std::string Header(const std::string& name) const;  // value of the first header of that name
    bool HasHeader(const std::string& name) const;
  };
  using Handler = std::function<Reply(const Request&)>;

  // address: any of 127.0.0.0/8, so that tests have several hosts.
  explicit BKTestHttpServer(const std::string& address = "127.0.0.1",
                            BKTestServerGauge* gauge = nullptr);
  ~BKTestHttpServer();
  BKTestHttpServer(const BKTestHttpServer&) = delete;
  BKTestHttpServer& operator=(const BKTestHttpServer&) = delete;

  int Port() const { return m_nPort; }
  // "http://ADDRESS:PORT" + path
  std::string Url(const std::string& path = "/") const;

  // Replies are taken from the queue first, then from the handler; with
  // neither, the server answers 500 and closes.
  void Queue(const Reply& reply);
  void Queue(const std::string& bytes, BKAfter after = BKAfter::keepOpen);
  void SetHandler(Handler handler);

  // From now on replies go out only when n requests wait for theirs
  // together, then all of them.
  void HoldReplies(int n);

  std::vector<Request> Requests() const;
  int Connections() const;
  int MostConnectionsAtOnce() const;

  // A complete response with the given status line tail ("200 OK") and header
  // lines (each without CR LF); Content-Length: 0 is added unless given.
  static std::string Response(const std::string& status,
                              const std::vector<std::string>& headers = {});

 private:
  void Run();
  Reply NextReply(const Request& request);

  std::string m_strAddress;
  BKTestServerGauge* m_pGauge;
  int m_fdListen = -1;
  int m_fdWake[2] = {-1, -1};
  int m_nPort = 0;
  int m_nHold = 0;
  mutable std::mutex m_mutex;
  std::deque<Reply> m_queue;
  Handler m_handler;
  std::vector<Request> m_requests;
  int m_nConnections = 0;
  int m_nOpen = 0;
  int m_nMostOpen = 0;
  std::thread m_thread;
};

// A TCP port on 127.0.0.1 that refuses connections: bound but not listening,
// for as long as the object lives.
class BKRefusingPort {
 public:
  BKRefusingPort();
  ~BKRefusingPort();
  BKRefusingPort(const BKRefusingPort&) = delete;
  BKRefusingPort& operator=(const BKRefusingPort&) = delete;
  int Port() const { return m_nPort; }

 private:
  int m_fd = -1;
  int m_nPort = 0;
};
