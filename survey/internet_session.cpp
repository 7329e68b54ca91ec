#include "survey/internet_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "store/encoding.h"
#include "survey/log.h"
#include "survey/progress.h"

namespace {

// The client's notification numbers.
enum : unsigned long {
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
  return text;
}

void Erase(std::vector<curl_socket_t>& v, curl_socket_t fd) {
  v.erase(std::remove(v.begin(), v.end(), fd), v.end());
}

bool Contains(const std::vector<curl_socket_t>& v, curl_socket_t fd) {
  return std::find(v.begin(), v.end(), fd) != v.end();
}

}  // namespace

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

CBKInternetSession::CBKInternetSession(BKProgress& progress, BKLog& log)
    : m_progress(progress), m_log(log) {}

CBKInternetSession::~CBKInternetSession() {
  if (!m_pCurl) return;
  // Cleanup closes the kept connections through OnCloseSocket (50, 51).
  curl_easy_cleanup(m_pCurl);
  m_pCurl = nullptr;
  Notify(kHandleClosing);
}

bool CBKInternetSession::Open() {
  static std::once_flag once;
  static CURLcode global = CURLE_FAILED_INIT;
  std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global != CURLE_OK) return false;
  m_pCurl = curl_easy_init();
  if (!m_pCurl) return false;

  CURL* h = m_pCurl;
  bool ok = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_szError) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_USERAGENT, "Veldrin") == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            // No cached name: every fresh connection resolves (and notifies) again.
            curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_RESOLVER_START_FUNCTION, OnResolverStart) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_RESOLVER_START_DATA, this) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnPrereq) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PREREQDATA, this) == CURLE_OK &&
            // The debug callback only runs in verbose mode; it prints nothing.
            curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_DEBUGDATA, this) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_VERBOSE, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HEADERDATA, this) == CURLE_OK;
  if (!ok) {
    curl_easy_cleanup(m_pCurl);
    m_pCurl = nullptr;
    return false;
  }
  Notify(kHandleCreated);
  return true;
}

CURLcode CBKInternetSession::Perform(std::string& errorText) {
  m_szError[0] = '\0';
  m_strHeaders.clear();
  m_bHeadersEnded = false;
  m_bResolved = false;
  m_vecConnecting.clear();
  CURLcode rc = curl_easy_perform(m_pCurl);
  // A socket whose connect failed is closed by libcurl, in some versions
  // without the close callback: give its closing notifications here.
  for (curl_socket_t fd : m_vecConnecting) {
    if (!Contains(m_vecOpen, fd)) continue;
    Erase(m_vecOpen, fd);
    Notify(kClosing);
    Notify(kClosed);
  }
  m_vecConnecting.clear();
  // libcurl takes a connection closed inside the headers for the end of
  // them; what came is no answer.
  if (rc == CURLE_OK && !m_strHeaders.empty() && !m_bHeadersEnded) rc = CURLE_RECV_ERROR;
  if (rc != CURLE_OK) {
    errorText = BKTruncateUTF8(m_szError[0] ? m_szError : curl_easy_strerror(rc), kMaxPlatformText);
  }
  return rc;
}

long CBKInternetSession::InformationalStatus() const {
  // "HTTP/1.1 101 ..." : the code follows the first blank.
  if (!m_bHeadersEnded) return 0;
  size_t blank = m_strHeaders.find(' ');
  if (blank == std::string::npos || m_strHeaders.size() < blank + 4) return 0;
  const std::string code = m_strHeaders.substr(blank + 1, 3);
  if (code[0] != '1' || !std::isdigit(static_cast<unsigned char>(code[1])) ||
      !std::isdigit(static_cast<unsigned char>(code[2]))) {
    return 0;
  }
  return std::stol(code);
}

void CBKInternetSession::Notify(unsigned long code, const std::string& data) {
  OnStatusCallback(1, code, data.c_str(), static_cast<unsigned long>(data.size()));
}

void CBKInternetSession::OnStatusCallback(unsigned long /*context*/, unsigned long code,
                                          const void* data, unsigned long length) {
  std::string text;
  if (code == kConnecting || code == kConnected) {
    const char* bytes = static_cast<const char*>(data);
    text = bytes ? std::string(bytes, strnlen(bytes, length)) : std::string();
  }
  const std::string prefix = m_progress.m_strStatusPrefix;
  const std::string status = BKStatusText(code, text);
  m_progress.SetStatusLine(prefix + "\n" + status);
  m_log.WriteLogLine(BK_LOG_DEBUG, prefix);
  m_log.WriteLogLine(BK_LOG_DEBUG, status);
}

int CBKInternetSession::OnResolverStart(void*, void*, void* self) {
  static_cast<CBKInternetSession*>(self)->Notify(kResolving);
  return 0;
}

curl_socket_t CBKInternetSession::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
  auto* s = static_cast<CBKInternetSession*>(self);
  if (!s->m_bResolved) {
    s->m_bResolved = true;
    s->Notify(kResolved);
  }
  s->Notify(kConnecting, AddressText(address));
  curl_socket_t fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd == CURL_SOCKET_BAD) return fd;
  s->m_vecOpen.push_back(fd);
  s->m_vecConnecting.push_back(fd);
  return fd;
}

int CBKInternetSession::OnCloseSocket(void* self, curl_socket_t fd) {
  auto* s = static_cast<CBKInternetSession*>(self);
  s->Notify(kClosing);
  int rc = close(fd);
  Erase(s->m_vecOpen, fd);
  Erase(s->m_vecConnecting, fd);
  s->Notify(kClosed);
  return rc;
}

int CBKInternetSession::OnPrereq(void* self, char* primaryIp, char*, int, int) {
  auto* s = static_cast<CBKInternetSession*>(self);
  if (!s->m_vecConnecting.empty()) {
    s->m_vecConnecting.clear();
    s->Notify(kConnected, primaryIp ? primaryIp : "");
  }
  s->Notify(kSending);
  return CURL_PREREQFUNC_OK;
}

int CBKInternetSession::OnDebug(CURL*, curl_infotype type, char*, size_t, void* self) {
  // Only the fact matters: the request text may hold credentials.
  if (type == CURLINFO_HEADER_OUT) static_cast<CBKInternetSession*>(self)->Notify(kSent);
  return 0;
}

size_t CBKInternetSession::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* s = static_cast<CBKInternetSession*>(self);
  size_t bytes = size * count;
  std::string line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response (after an interim or an authentication round) replaces the last.
    s->m_strHeaders = line + "\r\n";
    s->m_bHeadersEnded = false;
    s->Notify(kReceiving);
  } else if (line.empty()) {
    s->m_bHeadersEnded = true;
    s->Notify(kReceived);
  } else {
    s->m_strHeaders += line + "\r\n";
  }
  return bytes;
}
