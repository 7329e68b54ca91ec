#include "survey/probe.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

#include "store/ascii_case.h"
#include "survey/http_headers.h"
#include "survey/internet_session.h"
#include "survey/log.h"
#include "survey/probe_status.h"
#include "survey/progress.h"
#include "survey/url_display.h"

long g_nSurveyTimeoutMs = BK_SURVEY_TIMEOUT_MS;

namespace {

const char* const kBadUrl = "Error:のURLの形式が不正です";
const char* const kNoConnection = "HttpConnectionが取得できませんでした。\nReason =";
const char* const kHeadersFailed = "AddRequestHeaders Err";
const char* const kSendFailed = "Send Request にてエラー発生：Reason";
const char* const kNoStatus = "Query Info Status Code Err";
const char* const kRefused = "アクセスが拒否されました。パスワードが違います";
const char* const kNoLocation = "Error: Site redirects with no new location";
const char* const kBadLocation = "Error: the redirected URL could not be parsed.";
const char* const kNotHttpLocation = "Error: the redirected URL does not reference a HTTP resource.";
const char* const kRedirectStatus = "Error: Got status code ";
const char* const kNoLastModified = "サーバーがHTTP1.0以上に対応していません";

enum class BKUrlCheck { http, notUrl, notHttp };

struct BKUrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct BKSlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// An absolute http URL, made ready for the request: user and password parts
// are dropped (the connection is opened without them) and so is the fragment.
BKUrlCheck ParseHttpUrl(const std::string& text, std::string& requestUrl) {
  std::unique_ptr<CURLU, BKUrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return BKUrlCheck::notUrl;
  }
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return BKUrlCheck::notUrl;
  bool http = BKEqualsNoCase(scheme, "http");
  curl_free(scheme);
  if (!http) return BKUrlCheck::notHttp;
  curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
  char* full = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) return BKUrlCheck::notUrl;
  requestUrl = full;
  curl_free(full);
  return BKUrlCheck::http;
}

void Wipe(std::string& secret) {
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

// Takes the credentials off the handle again, whatever way the resend went.
struct BKCredentialsGuard {
  CURL* m_pCurl;
  std::string& m_strUser;
  std::string& m_strPassword;
  ~BKCredentialsGuard() {
    curl_easy_setopt(m_pCurl, CURLOPT_USERNAME, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_PASSWORD, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    Wipe(m_strUser);
    Wipe(m_strPassword);
  }
};

// The redirected GET: its body must stay unread, and a connection with an
// unread body must not serve the next probe.
struct BKRedirectGetGuard {
  CURL* m_pCurl;
  explicit BKRedirectGetGuard(CURL* curl) : m_pCurl(curl) {
    curl_easy_setopt(m_pCurl, CURLOPT_CUSTOMREQUEST, "GET");
    curl_easy_setopt(m_pCurl, CURLOPT_FORBID_REUSE, 1L);
  }
  ~BKRedirectGetGuard() {
    curl_easy_setopt(m_pCurl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_FORBID_REUSE, 0L);
  }
};

long ResponseCode(CURL* curl, bool& ok) {
  long status = 0;
  ok = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status != 0;
  return status;
}

}  // namespace

CBKProbe::CBKProbe(BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt)
    : m_progress(progress), m_log(log), m_pPrompt(prompt) {}

CBKProbe::~CBKProbe() = default;

bool CBKProbe::OpenSurveySession(const std::string& logPath) {
  if (m_log.OpenLog(logPath)) m_log.WriteLogStart();
  m_progress.Show();
  m_pSession = std::make_unique<CBKInternetSession>(m_progress, m_log);
  return m_pSession->Open();
}

void CBKProbe::CloseSurveySession() {
  m_pSession.reset();
  m_log.WriteLogEnd();
  m_log.CloseLog();
  m_progress.Destroy();
}

bool CBKProbe::ProbeUrl(const std::string& url, std::string& text) {
  std::string requestUrl;
  if (ParseHttpUrl(url, requestUrl) != BKUrlCheck::http) {
    text = kBadUrl;
    return false;
  }
  CURL* curl = m_pSession ? m_pSession->Handle() : nullptr;
  if (!curl) {
    text = std::string(kNoConnection) + curl_easy_strerror(CURLE_FAILED_INIT);
    return false;
  }

  std::unique_ptr<curl_slist, BKSlistDeleter> headers;
  for (const char* h : {"Accept: text/*", "Pragma: no-cache", "Cache-Control: no-cache"}) {
    curl_slist* list = curl_slist_append(headers.get(), h);
    if (!list) {
      text = kHeadersFailed;
      return false;
    }
    headers.release();
    headers.reset(list);
  }
  // The whole transfer is bounded: a HEAD is one send and one header receive.
  if (curl_easy_setopt(curl, CURLOPT_URL, requestUrl.c_str()) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, g_nSurveyTimeoutMs) != CURLE_OK) {
    text = kHeadersFailed;
    return false;
  }

  std::string failure;
  if (m_pSession->Perform(failure) != CURLE_OK) {
    text = kSendFailed + failure;
    return false;
  }
  bool ok = false;
  long status = ResponseCode(curl, ok);
  if (!ok) {
    text = kNoStatus;
    return false;
  }

  if (status == 401) {
    std::string user, password;
    BKCredentialsGuard guard{curl, user, password};
    if (!m_pPrompt || !m_pPrompt->AskCredentials(BKUrlForDisplay(url), user, password)) {
      text = kRefused;
      return false;
    }
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, BKAuthScheme(m_pSession->ResponseHeaders()));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    if (m_pSession->Perform(failure) != CURLE_OK) {
      text = kSendFailed + failure;
      return false;
    }
    long again = ResponseCode(curl, ok);
    if (ok) status = again;
  }

  if (status == 301 || status == 302 || status == 303) {
    std::string location, nextUrl;
    if (!BKFindHeader(m_pSession->ResponseHeaders(), "Location", location)) {
      text = kNoLocation;
      return false;
    }
    switch (ParseHttpUrl(location, nextUrl)) {
      case BKUrlCheck::notUrl: text = kBadLocation; return false;
      case BKUrlCheck::notHttp: text = kNotHttpLocation; return false;
      case BKUrlCheck::http: break;
    }
    BKRedirectGetGuard get(curl);
    curl_easy_setopt(curl, CURLOPT_URL, nextUrl.c_str());
    if (m_pSession->Perform(failure) != CURLE_OK) {
      text = kSendFailed + failure;
      return false;
    }
    status = ResponseCode(curl, ok);
    if (!ok) {
      text = kNoStatus;
      return false;
    }
    if (status != 200) {
      text = kRedirectStatus + std::to_string(status);
      return false;
    }
  }

  if (status >= 200 && status <= 299) {
    std::string lastModified;
    if (!BKFindHeader(m_pSession->ResponseHeaders(), "Last-Modified", lastModified) ||
        lastModified.empty()) {
      text = kNoLastModified;
      return false;
    }
    text = lastModified;
    return true;
  }
  text = BKProbeStatusText(status);
  return false;
}
