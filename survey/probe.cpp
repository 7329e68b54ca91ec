#include "survey/probe.h"
#include "app/c_handle.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "store/datetime.h"
#include "survey/body_hash.h"
#include "survey/http_headers.h"
#include "survey/internet_session.h"
#include "survey/log.h"
#include "survey/probe_status.h"
#include "survey/progress.h"
#include "survey/redirect.h"
#include "survey/retry_after.h"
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
const char* const kRedirectStatus = "Error: Got status code ";
const char* const kNoLastModified = "サーバーがHTTP1.0以上に対応していません";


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

// A GET whose body stays unread (after a redirection, or when HEAD was
// refused): a connection with an unread body must not serve the next probe.
struct BKGetWithoutBody {
  CURL* m_pCurl;
  explicit BKGetWithoutBody(CURL* curl) : m_pCurl(curl) {
    curl_easy_setopt(m_pCurl, CURLOPT_CUSTOMREQUEST, "GET");
    curl_easy_setopt(m_pCurl, CURLOPT_FORBID_REUSE, 1L);
  }
  ~BKGetWithoutBody() {
    curl_easy_setopt(m_pCurl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_FORBID_REUSE, 0L);
  }
};

// A GET whose body goes into the hash, up to its limit; a body cut short
// there ends the transfer, and libcurl drops that connection itself.
struct BKGetIntoHash {
  CURL* m_pCurl;
  BKBodyHash m_hash;
  bool m_bFull = false;
  explicit BKGetIntoHash(CURL* curl) : m_pCurl(curl) {
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, this);
  }
  ~BKGetIntoHash() {
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(m_pCurl, CURLOPT_NOBODY, 1L);
  }
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* get = static_cast<BKGetIntoHash*>(self);
    if (get->m_hash.Add(data, size * count)) return size * count;
    get->m_bFull = true;
    return 0;
  }
};

// The options of today's web on the item's handle, set for every probe (a
// handle serves many).
bool SetModernOptions(CURL* curl, const BKSurveyOptions& options) {
  bool ok = curl_easy_setopt(curl, CURLOPT_USERAGENT, options.m_strUserAgent.c_str()) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR,
                             options.m_bHttps ? "http,https" : "http") == CURLE_OK;
  if (!options.m_bHttps) return ok;
  // The certificates to trust, found as the curl tool finds them; without
  // these variables, libcurl's own system store.
  const char* bundle = std::getenv("CURL_CA_BUNDLE");
  if (bundle && *bundle) return ok && curl_easy_setopt(curl, CURLOPT_CAINFO, bundle) == CURLE_OK;
  const char* dir = std::getenv("SSL_CERT_DIR");
  if (dir && *dir) ok = ok && curl_easy_setopt(curl, CURLOPT_CAPATH, dir) == CURLE_OK;
  const char* file = std::getenv("SSL_CERT_FILE");
  if (file && *file) ok = ok && curl_easy_setopt(curl, CURLOPT_CAINFO, file) == CURLE_OK;
  return ok;
}

BKProbeResult Fail(std::string text) { return {false, std::move(text)}; }

long ResponseCode(CURL* curl, bool& ok) {
  long status = 0;
  ok = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status != 0;
  return status;
}

}  // namespace

BKProbeTask BKProbeItem(BKProbeIo& io, std::string url) {
  const BKSurveyOptions& options = io.Options();
  std::string requestUrl;
  if (BKRequestUrlFor(url, options.m_bHttps, requestUrl) != BKUrlCheck::http) {
    co_return Fail(kBadUrl);
  }
  BKTransfer* transfer = io.Transfer();
  if (!transfer) {
    co_return Fail(std::string(kNoConnection) + curl_easy_strerror(CURLE_FAILED_INIT));
  }
  CURL* curl = transfer->Handle();

  BKCHandle<curl_slist, curl_slist_free_all> headers;
  for (const char* h : {"Accept: text/*", "Pragma: no-cache", "Cache-Control: no-cache"}) {
    curl_slist* list = curl_slist_append(headers.get(), h);
    if (!list) co_return Fail(kHeadersFailed);
    // The first append makes the head; later ones return it again.
    (void)headers.release();
    headers.reset(list);
  }
  // The whole transfer is bounded: a HEAD is one send and one header receive.
  if (curl_easy_setopt(curl, CURLOPT_NOBODY, 1L) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, g_nSurveyTimeoutMs) != CURLE_OK ||
      !SetModernOptions(curl, options)) {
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

  // Too many requests, or busy: wait as long as the server asks (other
  // hosts go on meanwhile) and ask once more.
  std::string retryAfter;
  int seconds = 0;
  if (options.m_bRetryAfter && (status == 429 || status == 503) &&
      BKFindHeader(transfer->ResponseHeaders(), "Retry-After", retryAfter) &&
      BKRetryAfterSeconds(retryAfter, std::time(nullptr), seconds)) {
    co_await io.Delay(seconds * 1000L);
    if (co_await io.Perform(requestUrl, failure) != CURLE_OK) co_return Fail(kSendFailed + failure);
    status = ResponseCode(curl, ok);
    if (!ok) co_return Fail(kNoStatus);
  }

  // Set from the first GET on, until the probe ends.
  std::optional<BKGetWithoutBody> get;
  if (options.m_bGetFallback && (status == 405 || status == 501)) {
    get.emplace(curl);
    if (co_await io.Perform(requestUrl, failure) != CURLE_OK) co_return Fail(kSendFailed + failure);
    status = ResponseCode(curl, ok);
    if (!ok) co_return Fail(kNoStatus);
  }

  BKRedirects hops(options, requestUrl);
  std::string pageUrl = requestUrl;
  if (hops.IsRedirect(status)) {
    if (!get) get.emplace(curl);
    do {
      std::string error;
      if (!hops.Next(transfer->ResponseHeaders(), pageUrl, error)) co_return Fail(error);
      if (co_await io.Perform(pageUrl, failure) != CURLE_OK) co_return Fail(kSendFailed + failure);
      status = ResponseCode(curl, ok);
      if (!ok) co_return Fail(kNoStatus);
    } while (hops.IsRedirect(status) && hops.MayFollow());
    std::string tooMany = hops.TooManyText(status);
    if (!tooMany.empty()) co_return Fail(tooMany);
    if (status != 200) co_return Fail(kRedirectStatus + std::to_string(status));
  }

  if (status < 200 || status > 299) co_return Fail(BKProbeStatusText(status));
  std::string lastModified;
  const bool hasDate = BKFindHeader(transfer->ResponseHeaders(), "Last-Modified", lastModified) &&
                       !lastModified.empty();
  BKDateTime date;
  if (!options.m_bChangeWithoutDate || (hasDate && ParseServerTime(lastModified, date))) {
    if (!hasDate) co_return Fail(kNoLastModified);
    co_return BKProbeResult{true, lastModified};
  }

  // No date to go by: the page's ETag, else what its body hashes to.
  BKProbeResult result{true, ""};
  result.m_bValidator = true;
  std::string etag;
  if (BKFindHeader(transfer->ResponseHeaders(), "ETag", etag) && !etag.empty()) {
    result.m_validator = {BKValidatorKind::etag, etag};
    co_return result;
  }
  get.reset();
  BKGetIntoHash body(curl);
  const CURLcode rc = co_await io.Perform(pageUrl, failure);
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && body.m_bFull)) {
    co_return Fail(kSendFailed + failure);
  }
  status = ResponseCode(curl, ok);
  if (!ok) co_return Fail(kNoStatus);
  if (status < 200 || status > 299) co_return Fail(BKProbeStatusText(status));
  result.m_validator = {BKValidatorKind::bodyHash, body.m_hash.Hex()};
  co_return result;
}

bool BKRefusedAsHttps(const std::string& url, const BKProbeResult& result) {
  std::string requestUrl;
  return !result.m_bOk && result.m_strText == kBadUrl &&
         BKRequestUrl(url, requestUrl) == BKUrlCheck::notHttp &&
         BKRequestUrlFor(url, true, requestUrl) == BKUrlCheck::http;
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
  const BKProbeResult result = ProbeWith(url, BKSurveyOptions{});
  text = result.m_strText;
  return result.m_bOk;
}

BKProbeResult CBKProbe::ProbeWith(const std::string& url, const BKSurveyOptions& given) {
  if (!m_pSession) {
    return BKProbeResult(false, std::string(kNoConnection) + curl_easy_strerror(CURLE_FAILED_INIT));
  }
  BKSurveyOptions options = given;
  options.m_nConnections = 1;
  BKOneUrlFeed feed(url);
  BKSurveyEngine engine(*m_pSession, m_progress, m_log, m_pPrompt, options);
  engine.Run(feed);
  return feed.m_result;
}
