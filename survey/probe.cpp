#include "survey/probe.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "survey/http_headers.h"
#include "survey/internet_session.h"
#include "survey/log.h"
#include "survey/probe_status.h"
#include "survey/progress.h"
#include "survey/survey_engine.h"
#include "survey/survey_options.h"
#include "survey/url_display.h"
#include "survey/url_request.h"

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
const char* const kNotHttpLocation =
    "Error: the redirected URL does not reference a HTTP resource.";
const char* const kRedirectStatus = "Error: Got status code ";
const char* const kNoLastModified = "サーバーがHTTP1.0以上に対応していません";

struct BKSlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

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

BKProbeResult Fail(std::string text) { return {false, std::move(text)}; }

long ResponseCode(CURL* curl, bool& ok) {
  long status = 0;
  ok = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status != 0;
  return status;
}

}  // namespace

BKProbeTask BKProbeItem(BKProbeIo& io, std::string url) {
  std::string requestUrl;
  if (BKRequestUrl(url, requestUrl) != BKUrlCheck::http) co_return Fail(kBadUrl);
  BKTransfer* transfer = io.Transfer();
  if (!transfer) {
    co_return Fail(std::string(kNoConnection) + curl_easy_strerror(CURLE_FAILED_INIT));
  }
  CURL* curl = transfer->Handle();

  std::unique_ptr<curl_slist, BKSlistDeleter> headers;
  for (const char* h : {"Accept: text/*", "Pragma: no-cache", "Cache-Control: no-cache"}) {
    curl_slist* list = curl_slist_append(headers.get(), h);
    if (!list) co_return Fail(kHeadersFailed);
    headers.release();
    headers.reset(list);
  }
  // The whole transfer is bounded: a HEAD is one send and one header receive.
  if (curl_easy_setopt(curl, CURLOPT_NOBODY, 1L) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, g_nSurveyTimeoutMs) != CURLE_OK) {
    co_return Fail(kHeadersFailed);
  }
  // The list must not outlive its use by the handle.
  struct BKHeadersOff {
    CURL* m_pCurl;
    ~BKHeadersOff() { curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, nullptr); }
  } headersOff{curl};

  std::string failure;
  if (co_await io.Perform(requestUrl, failure) != CURLE_OK) {
    // A 1xx with nothing after it is the server's last word.
    long informational = transfer->InformationalStatus();
    co_return Fail(informational ? BKProbeStatusText(informational) : kSendFailed + failure);
  }
  bool ok = false;
  long status = ResponseCode(curl, ok);
  if (!ok) co_return Fail(kNoStatus);

  if (status == 401) {
    std::string user, password;
    BKCredentialsGuard guard{curl, user, password};
    if (!co_await io.AskCredentials(BKUrlForDisplay(url), user, password)) co_return Fail(kRefused);
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, BKAuthScheme(transfer->ResponseHeaders()));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    if (co_await io.Perform(requestUrl, failure) != CURLE_OK) co_return Fail(kSendFailed + failure);
    long again = ResponseCode(curl, ok);
    if (ok) status = again;
  }

  if (status == 301 || status == 302 || status == 303) {
    std::string location, nextUrl;
    if (!BKFindHeader(transfer->ResponseHeaders(), "Location", location)) {
      co_return Fail(kNoLocation);
    }
    switch (BKRequestUrl(location, nextUrl)) {
      case BKUrlCheck::notUrl: co_return Fail(kBadLocation);
      case BKUrlCheck::notHttp: co_return Fail(kNotHttpLocation);
      case BKUrlCheck::http: break;
    }
    BKRedirectGetGuard get(curl);
    if (co_await io.Perform(nextUrl, failure) != CURLE_OK) co_return Fail(kSendFailed + failure);
    status = ResponseCode(curl, ok);
    if (!ok) co_return Fail(kNoStatus);
    if (status != 200) co_return Fail(kRedirectStatus + std::to_string(status));
  }

  if (status >= 200 && status <= 299) {
    std::string lastModified;
    if (!BKFindHeader(transfer->ResponseHeaders(), "Last-Modified", lastModified) ||
        lastModified.empty()) {
      co_return Fail(kNoLastModified);
    }
    co_return BKProbeResult{true, lastModified};
  }
  co_return Fail(BKProbeStatusText(status));
}

CBKProbe::CBKProbe(BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt)
    : m_progress(progress), m_log(log), m_pPrompt(prompt) {}

CBKProbe::~CBKProbe() = default;

bool CBKProbe::OpenSurveySession(const std::string& logPath) {
  if (m_log.OpenLog(logPath)) m_log.WriteLogStart();
  m_pSession = std::make_unique<CBKInternetSession>(m_progress, m_log);
  return m_pSession->Open();
}

void CBKProbe::CloseSurveySession() {
  m_pSession.reset();
  m_log.WriteLogEnd();
  m_log.CloseLog();
}

namespace {

// One URL, then no more.
class BKOneUrlFeed : public BKSurveyFeed {
 public:
  explicit BKOneUrlFeed(const std::string& url) : m_strUrl(url) {}
  bool NextItems(std::vector<BKSurveyItem>& items) override {
    if (m_bGiven) return false;
    m_bGiven = true;
    items.push_back({m_strUrl, true});
    return true;
  }
  bool ItemDone(long, const BKProbeResult* result) override {
    if (result) m_result = *result;
    return true;
  }
  BKProbeResult m_result;

 private:
  std::string m_strUrl;
  bool m_bGiven = false;
};

}  // namespace

bool CBKProbe::ProbeUrl(const std::string& url, std::string& text) {
  if (!m_pSession) {
    text = std::string(kNoConnection) + curl_easy_strerror(CURLE_FAILED_INIT);
    return false;
  }
  BKSurveyOptions options;
  options.m_nConnections = 1;
  BKOneUrlFeed feed(url);
  BKSurveyEngine engine(*m_pSession, m_progress, m_log, m_pPrompt, options);
  engine.Run(feed);
  text = feed.m_result.m_strText;
  return feed.m_result.m_bOk;
}
