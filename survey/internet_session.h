#pragma once
// The survey's internet session: the one libcurl easy handle of a run (reused,
// so kept-alive connections serve the next probe), and the status notifications
// that libcurl's callbacks are turned into.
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

#include <curl/curl.h>

#include <string>
#include <vector>

class BKProgress;
class BKLog;

// The status text of a notification code; data is the address for 20 and 21.
// Codes without a text give an empty text.
std::string BKStatusText(unsigned long code, const std::string& data);

class CBKInternetSession {
 public:
  CBKInternetSession(BKProgress& progress, BKLog& log);
  ~CBKInternetSession();
  CBKInternetSession(const CBKInternetSession&) = delete;
  CBKInternetSession& operator=(const CBKInternetSession&) = delete;

  // Creates the handle with the session's fixed options. False when libcurl
  // cannot be set up.
  bool Open();
  CURL* Handle() const { return m_pCurl; }

  // Runs one transfer with the options set on the handle. On failure,
  // errorText is libcurl's text for it (at most 255 bytes).
  CURLcode Perform(std::string& errorText);
  // Header lines of the last response of the last transfer, CR LF after each.
  const std::string& ResponseHeaders() const { return m_strHeaders; }
  // The 1xx status of the last transfer when that was the last complete
  // answer the server gave (libcurl waits for another after it, and fails
  // when none comes); 0 otherwise.
  long InformationalStatus() const;

  // Shows the notification in the progress status line and writes it to the
  // log as two DEBUG lines (the prefix, then the text). context is always 1.
  void OnStatusCallback(unsigned long context, unsigned long code, const void* data,
                        unsigned long length);

 private:
  void Notify(unsigned long code, const std::string& data = "");
  static int OnResolverStart(void* resolverState, void* reserved, void* self);
  static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int OnCloseSocket(void* self, curl_socket_t fd);
  static int OnPrereq(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);
  static int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);

  BKProgress& m_progress;
  BKLog& m_log;
  CURL* m_pCurl = nullptr;
  char m_szError[CURL_ERROR_SIZE] = {};
  std::string m_strHeaders;
  bool m_bHeadersEnded = false;                // blank line after the last status line seen
  bool m_bResolved = false;                    // 11 already given in this transfer
  std::vector<curl_socket_t> m_vecOpen;        // sockets we opened that are still open
  std::vector<curl_socket_t> m_vecConnecting;  // opened in this transfer, not yet connected
};
