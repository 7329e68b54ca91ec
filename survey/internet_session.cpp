/*
 * Lends out configured libcurl easy handles and turns libcurl's callbacks into numbered
 * notifications, each sent for the item a transfer is serving. Open must succeed before Acquire
 * hands out a transfer; Begin clears its state before a request, the callbacks report lookup,
 * connect, send and receive, End settles the result, and Release takes the transfer back.
 * Connections outlive transfers, so m_vecOpen records which item owns each socket, and a closing
 * is reported to that owner or to the session itself.
 */
#include "survey/internet_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>

#include "store/encoding.h"
#include "survey/log.h"
#include "survey/progress.h"

namespace {

// The client's notification numbers.
enum : unsigned long {
  // A number added here needs a case in BKStatusText, or its status text stays empty.
  kResolving = 10,
  kResolved = 11,
  kConnecting = 20,
  kConnected = 21,
  kSending = 30,
  kSent = 31,
  kReceiving = 40,
  kReceived = 41,
  kClosing = 50,
  kClosed = 51,
  kHandleCreated = 60,
  kHandleClosing = 70,
};

constexpr size_t kMaxPlatformText = 255;

std::string AddressText(const curl_sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* sa = reinterpret_cast<const sockaddr*>(&address->addr);
  if (address->family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  } else if (address->family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
  }
  // The buffer starts zeroed, so a family other than IPv4 and IPv6 gives an empty text.
  return text;
}

void Erase(std::vector<curl_socket_t>& v, curl_socket_t fd) {
  v.erase(std::remove(v.begin(), v.end(), fd), v.end());
}

// The address and port of a connected socket's end, as text.
bool SocketAddress(curl_socket_t fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  sockaddr* sa = reinterpret_cast<sockaddr*>(&ss);
  // getpeername fails while a socket is not connected yet; TakeConnection relies on that to pass
  // over such sockets.
  if ((peer ? getpeername(fd, sa, &len) : getsockname(fd, sa, &len)) != 0) return false;
  char text[INET6_ADDRSTRLEN] = {};
  if (ss.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (ss.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  } else {
    return false;
  }
  ip = text;
  return true;
}

}  // namespace

// Only the connection texts for 20 and 21 use data; a number not listed gives an empty text.
std::string BKStatusText(unsigned long code, const std::string& data) {
  switch (code) {
    case kResolving: return "IP アドレスを検索します。";
    case kResolved: return "IP アドレスの検索に成功しました。";
    case kConnecting: return "ソケット アドレス (SOCKADDR) " + data + "へ接続します。";
    case kConnected: return "ソケット アドレス (SOCKADDR) " + data + "への接続に成功しました。";
    case kSending: return "サーバーに情報要求を送信します。";
    case kSent: return "サーバーへの情報要求の送信に成功しました。";
    case kReceiving: return "サーバーに送信した要求に対する応答待ちです。";
    case kReceived: return "サーバーに送信した要求に対する応答の受信に成功しました。";
    case kClosing: return "サーバーへの接続を閉じます。";
    case kClosed: return "サーバーへの接続を正常に閉じました。";
    case kHandleCreated: return "新規ハンドルを作成しました";
    case kHandleClosing: return "このハンドルは正常に終了しました。";
    case 100: return "エラー発生";
    default: return "";
  }
}

CBKInternetSession::CBKInternetSession(Sink sink) : m_sink(std::move(sink)) {}

// The kept connections close through a callback whose data is this session, so that must happen
// while its lists and sink still exist. Without a multi handle no creation was notified, and no
// closing is either.
CBKInternetSession::~CBKInternetSession() {
  if (!m_pMulti) return;
  // Cleanup closes the kept connections through OnCloseSocket (50, 51).
  curl_multi_cleanup(m_pMulti);
  m_pMulti = nullptr;
  // The free list holds plain pointers to objects that m_vecTransfers owns, so it is emptied
  // first.
  m_vecFree.clear();
  m_vecTransfers.clear();
  Notify(BK_SESSION_ITEM, kHandleClosing);
}

bool CBKInternetSession::Open() {
  static std::once_flag once;
  static CURLcode global = CURLE_FAILED_INIT;
  // libcurl's global set-up runs once per process, however many sessions open. The result is kept
  // in a static, so after a failure each later Open fails as well instead of trying again.
  std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global != CURLE_OK) return false;
  m_pMulti = curl_multi_init();
  if (!m_pMulti) return false;
  // Room to keep a connection to each of many hosts between their probes.
  curl_multi_setopt(m_pMulti, CURLMOPT_MAXCONNECTS, 128L);
  Notify(BK_SESSION_ITEM, kHandleCreated);
  return true;
}

// Makes a handle only when none is free and otherwise reuses the one given back last. Null when
// the session is not open or libcurl refuses the handle or an option.
BKTransfer* CBKInternetSession::Acquire(long item) {
  if (!m_pMulti) return nullptr;
  if (m_vecFree.empty()) {
    CURL* h = curl_easy_init();
    if (!h) return nullptr;
    auto transfer = std::make_unique<BKTransfer>(*this, h);
    // This pointer goes to libcurl as callback data. It stays valid when m_vecTransfers grows,
    // because the vector moves the unique_ptrs and not the transfers.
    BKTransfer* t = transfer.get();
    m_vecTransfers.push_back(std::move(transfer));
    // Set once in a handle's life, not at each loan: an option changed by one user stays changed
    // for the next unless it is put back.
    bool ok = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PRIVATE, t) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t->m_szError) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_USERAGENT, "Veldrin") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              // No cached name: every fresh connection resolves (and notifies) again.
              curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_RESOLVER_START_FUNCTION, OnResolverStart) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_RESOLVER_START_DATA, t) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, t) == CURLE_OK &&
              // A connection outlives the handle that opened it: its closing
              // goes to the session, which knows who uses it.
              curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnPrereq) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PREREQDATA, t) == CURLE_OK &&
              // The debug callback only runs in verbose mode; it prints nothing.
              curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_DEBUGDATA, t) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_VERBOSE, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HEADERDATA, t) == CURLE_OK;
    if (!ok) {
      // Destroys the transfer just added, and its destructor cleans up the easy handle.
      m_vecTransfers.pop_back();
      return nullptr;
    }
    m_vecFree.push_back(t);
  }
  BKTransfer* t = m_vecFree.back();
  m_vecFree.pop_back();
  t->m_nItem = item;
  return t;
}

void CBKInternetSession::Release(BKTransfer* transfer) {
  if (!transfer) return;
  for (BKSocket& socket : m_vecOpen) {
    // The item is done but its connection may be kept; a later closing is then reported for the
    // session, not for the finished item. This has to come before m_nItem is overwritten below.
    if (socket.m_nOwner == transfer->m_nItem) socket.m_nOwner = BK_SESSION_ITEM;
  }
  transfer->m_nItem = BK_SESSION_ITEM;
  m_vecFree.push_back(transfer);
}

void CBKInternetSession::Notify(long item, unsigned long code, const std::string& data) {
  // A session may have no sink; calling an empty std::function would throw.
  if (m_sink) m_sink(item, code, data);
}

void BKShowStatus(BKProgress& progress, BKLog& log, const std::string& prefix, unsigned long code,
                  const std::string& data, std::vector<BKLogEntry>* kept) {
  // The prefix and the status become two log entries with the same time. They are appended to kept
  // when the caller gives one, and otherwise written to the log at once.
  const std::string status = BKStatusText(code, data);
  progress.SetStatusLine(prefix + "\n" + status);
  const time_t now = time(nullptr);
  if (kept) {
    kept->push_back({now, BK_LOG_DEBUG, prefix});
    kept->push_back({now, BK_LOG_DEBUG, status});
  } else {
    log.WriteLogLines({{now, BK_LOG_DEBUG, prefix}, {now, BK_LOG_DEBUG, status}});
  }
}

// The pointer is good only until m_vecOpen next gains or loses an entry.
CBKInternetSession::BKSocket* CBKInternetSession::FindSocket(curl_socket_t fd) {
  for (BKSocket& socket : m_vecOpen) {
    if (socket.m_fd == fd) return &socket;
  }
  return nullptr;
}

void CBKInternetSession::ForgetSocket(curl_socket_t fd) {
  // The system may give the same descriptor number to the next socket, so no list may keep the old
  // one: it would be matched with the wrong connection.
  std::erase_if(m_vecOpen, [fd](const BKSocket& socket) { return socket.m_fd == fd; });
  for (auto& transfer : m_vecTransfers) Erase(transfer->m_vecConnecting, fd);
}

// libcurl does not say which of the kept connections a transfer reuses; the
// addresses it gives before the request goes out tell.
void CBKInternetSession::TakeConnection(BKTransfer& transfer, const char* primaryIp,
                                        const char* localIp, int primaryPort, int localPort) {
  // A string_view must not be built from a null pointer, so null becomes an empty text.
  const std::string_view peer = primaryIp ? primaryIp : "";
  const std::string_view local = localIp ? localIp : "";
  for (BKSocket& socket : m_vecOpen) {
    if (!socket.m_bKnown) {
      // Both ends are looked up once and then remembered, since they do not change while the
      // socket stays connected.
      socket.m_bKnown = SocketAddress(socket.m_fd, true, socket.m_strPeerIp, socket.m_nPeerPort) &&
                        SocketAddress(socket.m_fd, false, socket.m_strLocalIp, socket.m_nLocalPort);
      if (!socket.m_bKnown) continue;  // still connecting
    }
    // Both ends must match. Two connections to port 80 of one server, from local ports 50001 and
    // 50002, differ only in the local port; localPort 50002 picks the second. Without a match no
    // owner changes.
    if (socket.m_nLocalPort == localPort && socket.m_nPeerPort == primaryPort &&
        socket.m_strLocalIp == local && socket.m_strPeerIp == peer) {
      socket.m_nOwner = transfer.m_nItem;
      return;
    }
  }
}

BKTransfer::~BKTransfer() { curl_easy_cleanup(m_pCurl); }

void BKTransfer::Notify(unsigned long code, const std::string& data) {
  m_session.Notify(m_nItem, code, data);
}

void BKTransfer::Begin() {
  // End prefers this buffer to the general error text, so a message left by the previous request
  // would be reported for this one.
  m_szError[0] = '\0';
  m_strHeaders.clear();
  m_bHeadersEnded = false;
  m_bResolved = false;
  m_vecConnecting.clear();
}

CURLcode BKTransfer::End(CURLcode rc, std::string& errorText) {
  // A socket whose connect failed is closed by libcurl, in some versions
  // without the close callback: give its closing notifications here.
  const std::vector<curl_socket_t> connecting = std::move(m_vecConnecting);
  m_vecConnecting.clear();
  // Goes through the moved-out list because ForgetSocket erases from each transfer's
  // m_vecConnecting, which would invalidate a loop over the member.
  for (curl_socket_t fd : connecting) {
    // A socket missing from the open list went through OnCloseSocket, which has already given both
    // closing notifications.
    if (!m_session.FindSocket(fd)) continue;
    m_session.ForgetSocket(fd);
    Notify(kClosing);
    Notify(kClosed);
  }
  // libcurl takes a connection closed inside the headers for the end of
  // them; what came is no answer.
  if (rc == CURLE_OK && !m_strHeaders.empty() && !m_bHeadersEnded) rc = CURLE_RECV_ERROR;
  if (rc != CURLE_OK) {
    // libcurl's detailed message if it wrote one, else the general text for the code. On success
    // errorText is left untouched.
    errorText = BKTruncateUTF8(m_szError[0] ? m_szError : curl_easy_strerror(rc), kMaxPlatformText);
  }
  return rc;
}

long BKTransfer::InformationalStatus() const {
  // "HTTP/1.1 101 ..." : the code follows the first blank.
  if (!m_bHeadersEnded) return 0;
  size_t blank = m_strHeaders.find(' ');
  // For "HTTP/1.1 101" the blank is at 8, so at least 12 characters are needed, and positions 9 to
  // 11 give 101. A status of 200 fails the test for a leading 1 and gives 0.
  if (blank == std::string::npos || m_strHeaders.size() < blank + 4) return 0;
  const std::string code = m_strHeaders.substr(blank + 1, 3);
  if (code[0] != '1' || !std::isdigit(static_cast<unsigned char>(code[1])) ||
      !std::isdigit(static_cast<unsigned char>(code[2]))) {
    return 0;
  }
  return std::stol(code);
}

int CBKInternetSession::OnResolverStart(void*, void*, void* transfer) {
  static_cast<BKTransfer*>(transfer)->Notify(kResolving);
  // Any other value would make libcurl give up the transfer.
  return 0;
}

curl_socket_t CBKInternetSession::OnOpenSocket(void* transfer, curlsocktype,
                                               curl_sockaddr* address) {
  auto* t = static_cast<BKTransfer*>(transfer);
  // libcurl may open several sockets for one request, one for each address it tries; the flag lets
  // only the first report the lookup as done.
  if (!t->m_bResolved) {
    t->m_bResolved = true;
    t->Notify(kResolved);
  }
  t->Notify(kConnecting, AddressText(address));
  // Close-on-exec keeps the connection from being inherited by a program started meanwhile.
  curl_socket_t fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd == CURL_SOCKET_BAD) return fd;
  BKSocket opened;
  opened.m_fd = fd;
  opened.m_nOwner = t->m_nItem;
  t->m_session.m_vecOpen.push_back(std::move(opened));
  // Listed here only until the connection is ready or the transfer ends, while m_vecOpen keeps the
  // socket until it is closed.
  t->m_vecConnecting.push_back(fd);
  return fd;
}

int CBKInternetSession::OnCloseSocket(void* session, curl_socket_t fd) {
  auto* s = static_cast<CBKInternetSession*>(session);
  const BKSocket* socket = s->FindSocket(fd);
  // The owner is copied now because ForgetSocket below removes the entry that socket points to.
  const long owner = socket ? socket->m_nOwner : BK_SESSION_ITEM;
  s->Notify(owner, kClosing);
  // This callback replaces libcurl's own closing, so the descriptor would leak without it.
  int rc = close(fd);
  s->ForgetSocket(fd);
  s->Notify(owner, kClosed);
  return rc;
}

int CBKInternetSession::OnPrereq(void* transfer, char* primaryIp, char* localIp, int primaryPort,
                                 int localPort) {
  auto* t = static_cast<BKTransfer*>(transfer);
  // Sockets opened for this transfer mean a new connection, so its success is reported; a reused
  // one goes straight to sending. Clearing the list keeps End from treating these sockets as
  // failed connects.
  if (!t->m_vecConnecting.empty()) {
    t->m_vecConnecting.clear();
    t->Notify(kConnected, primaryIp ? primaryIp : "");
  }
  t->m_session.TakeConnection(*t, primaryIp, localIp, primaryPort, localPort);
  t->Notify(kSending);
  return CURL_PREREQFUNC_OK;
}

// libcurl also passes informational text and transferred data here; only outgoing request headers
// count as sent.
int CBKInternetSession::OnDebug(CURL*, curl_infotype type, char*, size_t, void* transfer) {
  // Only the fact matters: the request text may hold credentials.
  if (type == CURLINFO_HEADER_OUT) static_cast<BKTransfer*>(transfer)->Notify(kSent);
  return 0;
}

size_t CBKInternetSession::OnHeader(char* data, size_t size, size_t count, void* transfer) {
  auto* t = static_cast<BKTransfer*>(transfer);
  size_t bytes = size * count;
  // libcurl passes one header line at a time without a terminating null, so the length must be
  // given.
  std::string line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response (after an interim or an authentication round) replaces the last.
    t->m_strHeaders = line + "\r\n";
    t->m_bHeadersEnded = false;
    t->Notify(kReceiving);
  } else if (line.empty()) {
    // The blank line completes the header block; End turns a success without it into a receive
    // error. An interim 100 followed by a 200 notifies 40, 41, 40, 41 and leaves only the headers
    // of the 200.
    t->m_bHeadersEnded = true;
    t->Notify(kReceived);
  } else {
    t->m_strHeaders += line + "\r\n";
  }
  // Returning any other count would make libcurl abort the transfer.
  return bytes;
}
