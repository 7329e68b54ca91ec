#pragma once
// A scripted HTTP server on 127.0.0.1 for tests: it runs on its own thread,
// answers each request with exactly the bytes it was given, records every raw
// request, and can keep connections alive, hold one open without answering, or
// close it. Stops (and closes everything) on destruction.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

  BKTestHttpServer();
  ~BKTestHttpServer();
  BKTestHttpServer(const BKTestHttpServer&) = delete;
  BKTestHttpServer& operator=(const BKTestHttpServer&) = delete;

  int Port() const { return m_nPort; }
  // "http://127.0.0.1:PORT" + path
  std::string Url(const std::string& path = "/") const;

  // Replies are taken from the queue first, then from the handler; with
  // neither, the server answers 500 and closes.
  void Queue(const Reply& reply);
  void Queue(const std::string& bytes, BKAfter after = BKAfter::keepOpen);
  void SetHandler(Handler handler);

  std::vector<Request> Requests() const;
  int Connections() const;

  // A complete response with the given status line tail ("200 OK") and header
  // lines (each without CR LF); Content-Length: 0 is added unless given.
  static std::string Response(const std::string& status,
                              const std::vector<std::string>& headers = {});

 private:
  void Run();
  Reply NextReply(const Request& request);

  int m_fdListen = -1;
  int m_fdWake[2] = {-1, -1};
  int m_nPort = 0;
  mutable std::mutex m_mutex;
  std::deque<Reply> m_queue;
  Handler m_handler;
  std::vector<Request> m_requests;
  int m_nConnections = 0;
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
