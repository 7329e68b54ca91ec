#pragma once
// The survey's internet session: libcurl's multi handle that every probe of a
// run goes through (its connection cache keeps connections alive for the next
// probe to the same server), a pool of easy handles with the session's fixed
// options, and the status notifications that libcurl's callbacks are turned
// into.
//
// Order of notifications (codes as in BKStatusText):
//   60            handle created, when the session opens
//   per transfer on a fresh connection:
//   10            resolving (libcurl's resolver start; also for an IP literal)
//   11, 20        name resolved, connecting to ADDRESS (socket opened)
//   21, 30        connected to ADDRESS, sending (before the request goes out)
//   31            request sent (request headers written)
//   40            receiving (first line of a response)
//   41            response received (blank line after its headers)
//   50, 51        closing, closed (when libcurl drops the connection: server
//                 asked to close, failed connect, time-out, forbidden reuse)
//   on a reused connection the transfer starts at 30 (no 10, 11, 20, 21);
//   50, 51 for every connection still kept, then 70, when the session closes.
//
// Each notification belongs to the item whose transfer caused it, or to the
// session itself (60, 70, and closing a kept connection no item uses). The
// session, its handles and its notifications belong to the engine's worker
// thread; the thread that runs the survey shows them (BKShowStatus).

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BKProgress;
class CBKInternetSession;
struct BKLogEntry;

// The status text of a notification code; data is the address for 20 and 21.
// Codes without a text give an empty text.
std::string BKStatusText(unsigned long code, const std::string& data);

class BKLog;
// Shows a notification in the progress status line ("prefix\ntext") and
// writes it to the log as two DEBUG lines (the prefix, then the text), or
// keeps those lines in `kept` when given.
void BKShowStatus(BKProgress& progress, BKLog& log, const std::string& prefix, unsigned long code,
                  const std::string& data, std::vector<BKLogEntry>* kept);

// Item number of a notification that belongs to no item.
constexpr long BK_SESSION_ITEM = -1;

// One easy handle of the session and what its callbacks saw during its last
// transfer. A probe holds one for all its requests.
class BKTransfer {
 public:
  BKTransfer(CBKInternetSession& session, CURL* curl) : m_session(session), m_pCurl(curl) {}
  ~BKTransfer();
  BKTransfer(const BKTransfer&) = delete;
  BKTransfer& operator=(const BKTransfer&) = delete;

  CURL* Handle() const { return m_pCurl; }
  long Item() const { return m_nItem; }

  // Before the handle goes to the multi handle: forgets the last transfer.
  void Begin();
  // After it came back with rc: the notifications libcurl left out, and the
  // result as the probe sees it; on failure, errorText is libcurl's text
  // for it (at most 255 bytes).
  CURLcode End(CURLcode rc, std::string& errorText);

  // Header lines of the last response of the last transfer, CR LF after each.
  const std::string& ResponseHeaders() const { return m_strHeaders; }
  // The 1xx status of the last transfer when that was the last complete
  // answer the server gave (libcurl waits for another after it, and fails
  // when none comes); 0 otherwise.
  long InformationalStatus() const;

 private:
  friend class CBKInternetSession;
  void Notify(unsigned long code, const std::string& data = "");

  CBKInternetSession& m_session;
  CURL* m_pCurl;
  long m_nItem = BK_SESSION_ITEM;
  char m_szError[CURL_ERROR_SIZE] = {};
  std::string m_strHeaders;
  bool m_bHeadersEnded = false;                // blank line after the last status line seen
  bool m_bResolved = false;                    // 11 already given in this transfer
  std::vector<curl_socket_t> m_vecConnecting;  // opened in this transfer, not yet connected
};

class CBKInternetSession {
 public:
  // Where every notification goes, on the thread that drives the transfers:
  // item is BK_SESSION_ITEM for the session's own.
  using Sink = std::function<void(long item, unsigned long code, std::string data)>;

  explicit CBKInternetSession(Sink sink);
  ~CBKInternetSession();
  CBKInternetSession(const CBKInternetSession&) = delete;
  CBKInternetSession& operator=(const CBKInternetSession&) = delete;

  // Creates the multi handle. False when libcurl cannot be set up.
  bool Open();
  CURLM* Multi() const { return m_pMulti; }

  // An easy handle with the fixed options for item's transfers, or null.
  BKTransfer* Acquire(long item);
  // Back to the pool; the item's connections now belong to the session.
  void Release(BKTransfer* transfer);

 private:
  friend class BKTransfer;
  struct BKSocket {
    curl_socket_t m_fd = CURL_SOCKET_BAD;
    long m_nOwner = BK_SESSION_ITEM;  // item using it, or BK_SESSION_ITEM
    bool m_bKnown = false;            // the addresses below are read
    std::string m_strLocalIp;         // of the connected socket
    int m_nLocalPort = 0;
    std::string m_strPeerIp;
    int m_nPeerPort = 0;
  };

  void Notify(long item, unsigned long code, const std::string& data = "");
  BKSocket* FindSocket(curl_socket_t fd);
  void ForgetSocket(curl_socket_t fd);
  void TakeConnection(BKTransfer& transfer, const char* primaryIp, const char* localIp,
                      int primaryPort, int localPort);

  static int OnResolverStart(void* resolverState, void* reserved, void* transfer);
  static curl_socket_t OnOpenSocket(void* transfer, curlsocktype purpose, curl_sockaddr* address);
  static int OnCloseSocket(void* session, curl_socket_t fd);
  static int OnPrereq(void* transfer, char* primaryIp, char* localIp, int primaryPort,
                      int localPort);
  static int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* transfer);
  static size_t OnHeader(char* data, size_t size, size_t count, void* transfer);

  CURLM* m_pMulti = nullptr;
  std::vector<std::unique_ptr<BKTransfer>> m_vecTransfers;  // every handle made
  std::vector<BKTransfer*> m_vecFree;                       // of those, the unused ones
  std::vector<BKSocket> m_vecOpen;                          // sockets we opened, still open
  Sink m_sink;
};
