#pragma once
// The speed program's web server: HTTP/1.1 with keep-alive on a thread of its
// own, listening on one port of several loopback addresses (127.0.0.1,
// 127.0.0.2, ... 127.0.1.0, ...), answering HEAD and GET with 200 and a
// Last-Modified, which can be changed between runs. An
// added latency delays each response on a timer, never the other connections.
// It counts the connections each address has open and the most it had at once.

#include <cstdint>
#include <map>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

class BKSpeedServer {
 public:
  // hosts: how many addresses, 127.0.0.1 upwards (at most kMaxHosts).
  static constexpr int kMaxHosts = 4000;
  explicit BKSpeedServer(int hosts);
  ~BKSpeedServer();
  BKSpeedServer(const BKSpeedServer&) = delete;
  BKSpeedServer& operator=(const BKSpeedServer&) = delete;

  // Empty when the server runs, else why it could not start.
  const std::string& Error() const { return m_strError; }
  int Hosts() const { return static_cast<int>(m_vecListen.size()); }
  // "http://127.0.0.N:PORT" + path for host index 0, 1, ...
  std::string Url(int host, const std::string& path) const;

  // The Last-Modified of every response from now on, an HTTP date.
  void SetLastModified(const std::string& httpDate);

  // Latency added to every response from now on.
  void SetLatencyMs(int ms);
  // Starts a new count of the most connections one address had open at once;
  // connections still open count from their current number.
  void ResetPeak();
  // The most connections one address had open at once since ResetPeak.
  int PeakPerHost() const;
  long Requests() const;

 private:
  struct Connection {
    int m_nHost = 0;
    uint64_t m_nSerial = 0;  // tells a reused fd from the connection a timer was set for
    std::string m_strIn, m_strOut;
    bool m_bCloseAfter = false;  // the client asked for Connection: close
    int m_nWaiting = 0;          // responses still on their timer
  };
  struct Due {
    int64_t m_nAtNs;
    int m_fd;
    uint64_t m_nSerial;
    std::string m_strResponse;
    bool m_bLast;
    bool operator>(const Due& other) const { return m_nAtNs > other.m_nAtNs; }
  };

  bool Listen(int hosts);
  void Run();
  void Accept(int host);
  void Read(int fd);
  void Respond(int fd, Connection& c, std::string response, bool last);
  bool Flush(int fd, Connection& c);
  void Close(int fd);
  void ArmTimer();
  void FireTimers();

  std::string m_strError;
  int m_nPort = 0;
  std::vector<int> m_vecListen;  // one listening socket per address
  int m_fdEpoll = -1, m_fdTimer = -1, m_fdStop = -1;
  uint64_t m_nNextSerial = 1;
  std::map<int, Connection> m_mapConnections;                           // thread only
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;  // thread only
  std::thread m_thread;

  // Shared with the program while the thread runs.
  mutable std::mutex m_mutex;
  int m_nLatencyMs = 0;
  std::string m_strLastModified;
  std::vector<int> m_vecOpen, m_vecPeak;  // per address
  long m_nRequests = 0;
};
