#include "survey/probe.h"

#include <string.h>

#include <ctime>
#include <optional>

#include "store/datetime.h"
#include "survey/http_headers.h"
#include "survey/page_text_verdict.h"
#include "survey/probe_status.h"
#include "survey/redirect.h"
#include "survey/retry_after.h"
#include "survey/survey_options.h"
#include "survey/url_display.h"
#include "survey/url_request.h"

long g_nSurveyTimeoutMs = BK_SURVEY_TIMEOUT_MS;

BKCredentials& BKCredentials::operator=(BKCredentials&& other) noexcept {
  if (this != &other) {
    Wipe();
    m_strUser.swap(other.m_strUser);
    m_strPassword.swap(other.m_strPassword);
    other.Wipe();
  }
  return *this;
}

void BKCredentials::Wipe() {
  explicit_bzero(m_strUser.data(), m_strUser.size());
  explicit_bzero(m_strPassword.data(), m_strPassword.size());
  m_strUser.clear();
  m_strPassword.clear();
}

namespace {

const char* const kBadUrl = "Error:のURLの形式が不正です";
const char* const kNoConnection = "HttpConnectionが取得できませんでした。\nReason =";
const char* const kHeadersFailed = "AddRequestHeaders Err";
const char* const kSendFailed = "Send Request にてエラー発生：Reason";
const char* const kNoStatus = "Query Info Status Code Err";
const char* const kRefused = "アクセスが拒否されました。パスワードが違います";
const char* const kRedirectStatus = "Error: Got status code ";
const char* const kNoLastModified = "サーバーがHTTP1.0以上に対応していません";

BKProbeResult Fail(std::string text) { return {false, std::move(text)}; }

// What the steps of one probe share; it lives in BKProbeItem's frame, which
// outlives every step it awaits.
struct Probe {
  Probe(BKProbeIo& io, std::string url, BKProbeKnown known)
      : m_io(io), m_options(io.Options()), m_strUrl(std::move(url)), m_known(std::move(known)) {}
  BKProbeIo& m_io;
  const BKSurveyOptions& m_options;
  std::string m_strUrl;         // as the item holds it
  BKProbeKnown m_known;
  std::string m_strRequestUrl;  // as it goes on the wire
  std::string m_strPageUrl;     // where the redirections led
  // GET from the first GET on (fallback or redirection), until the validators.
  BKProbeMethod m_method = BKProbeMethod::head;
  BKProbeAnswer m_answer;  // of the last request
  long m_nStatus = 0;      // the status the probe goes by
};

// A step ends the probe with a result, or lets it go on with none.
using Step = BKProbeStep<std::optional<BKProbeResult>>;

BKProbeRequest Request(const Probe& probe, const std::string& url) {
  BKProbeRequest request;
  request.m_strUrl = url;
  request.m_method = probe.m_method;
  return request;
}

// The text of a request that failed, or none.
std::optional<BKProbeResult> SendFailure(const BKProbeAnswer& answer) {
  if (answer.m_setup != BKProbeAnswer::Setup::ok) return Fail(kHeadersFailed);
  if (answer.m_rc != CURLE_OK) return Fail(kSendFailed + answer.m_strError);
  return std::nullopt;
}

// One more request to url; its status becomes the probe's.
Step Resend(Probe& p, std::string url) {
  p.m_answer = co_await p.m_io.Perform(Request(p, url));
  if (auto failed = SendFailure(p.m_answer)) co_return failed;
  if (!p.m_answer.m_nStatus) co_return Fail(kNoStatus);
  p.m_nStatus = p.m_answer.m_nStatus;
  co_return std::nullopt;
}

Step Head(Probe& p) {
  p.m_answer = co_await p.m_io.Perform(Request(p, p.m_strRequestUrl));
  switch (p.m_answer.m_setup) {
    case BKProbeAnswer::Setup::noHandle:
      co_return Fail(std::string(kNoConnection) + curl_easy_strerror(CURLE_FAILED_INIT));
    case BKProbeAnswer::Setup::notAccepted: co_return Fail(kHeadersFailed);
    case BKProbeAnswer::Setup::ok: break;
  }
  if (p.m_answer.m_rc != CURLE_OK) {
    // A 1xx with nothing after it is the server's last word.
    const long informational = p.m_answer.m_nInformational;
    co_return Fail(informational ? BKProbeStatusText(informational)
                                 : kSendFailed + p.m_answer.m_strError);
  }
  if (!p.m_answer.m_nStatus) co_return Fail(kNoStatus);
  p.m_nStatus = p.m_answer.m_nStatus;
  co_return std::nullopt;
}

// After a 401: the prompt, and one resend with what was entered.
Step Credentials(Probe& p) {
  if (p.m_nStatus != 401) co_return std::nullopt;
  std::optional<BKCredentials> given = co_await p.m_io.AskCredentials(BKUrlForDisplay(p.m_strUrl));
  if (!given) co_return Fail(kRefused);
  BKProbeRequest request = Request(p, p.m_strRequestUrl);
  request.m_nAuthScheme = BKAuthScheme(p.m_answer.m_strHeaders);
  request.m_credentials = std::move(given);
  p.m_answer = co_await p.m_io.Perform(std::move(request));
  if (auto failed = SendFailure(p.m_answer)) co_return failed;
  // No status to read keeps the 401.
  if (p.m_answer.m_nStatus) p.m_nStatus = p.m_answer.m_nStatus;
  co_return std::nullopt;
}

// Too many requests, or busy: wait as long as the server asks (other hosts
// go on meanwhile) and ask once more.
Step RetryAfter(Probe& p) {
  std::string retryAfter;
  int seconds = 0;
  if (!p.m_options.m_bRetryAfter || (p.m_nStatus != 429 && p.m_nStatus != 503) ||
      !BKFindHeader(p.m_answer.m_strHeaders, "Retry-After", retryAfter) ||
      !BKRetryAfterSeconds(retryAfter, std::time(nullptr), seconds)) {
    co_return std::nullopt;
  }
  co_await p.m_io.Delay(seconds * 1000L);
  co_return co_await Resend(p, p.m_strRequestUrl);
}

// HEAD refused: the same as a GET whose body stays unread.
Step FallbackGet(Probe& p) {
  if (!p.m_options.m_bGetFallback || (p.m_nStatus != 405 && p.m_nStatus != 501)) {
    co_return std::nullopt;
  }
  p.m_method = BKProbeMethod::getNoBody;
  co_return co_await Resend(p, p.m_strRequestUrl);
}

Step Redirects(Probe& p) {
  BKRedirects hops(p.m_options, p.m_strRequestUrl);
  if (!hops.IsRedirect(p.m_nStatus)) co_return std::nullopt;
  p.m_method = BKProbeMethod::getNoBody;
  do {
    std::string error;
    if (!hops.Next(p.m_answer.m_strHeaders, p.m_strPageUrl, error)) co_return Fail(error);
    if (auto failed = co_await Resend(p, p.m_strPageUrl)) co_return failed;
  } while (hops.IsRedirect(p.m_nStatus) && hops.MayFollow());
  std::string tooMany = hops.TooManyText(p.m_nStatus);
  if (!tooMany.empty()) co_return Fail(tooMany);
  if (p.m_nStatus != 200) co_return Fail(kRedirectStatus + std::to_string(p.m_nStatus));
  co_return std::nullopt;
}

// The page's Last-Modified; without a usable one, and when ChangeWithoutDate
// asks for it, none (the validators decide).
std::optional<BKProbeResult> LastModified(const Probe& p) {
  if (p.m_nStatus < 200 || p.m_nStatus > 299) return Fail(BKProbeStatusText(p.m_nStatus));
  std::string lastModified;
  const bool hasDate =
      BKFindHeader(p.m_answer.m_strHeaders, "Last-Modified", lastModified) && !lastModified.empty();
  BKDateTime date;
  if (p.m_options.m_bChangeWithoutDate && !(hasDate && ParseServerTime(lastModified, date))) {
    return std::nullopt;
  }
  if (!hasDate) return Fail(kNoLastModified);
  return BKProbeResult{true, lastModified};
}

// A GET of the page whose body goes into the hash (and, with keep, comes
// back whole); its answer becomes p.m_answer.
Step GetBody(Probe& p, bool keep) {
  p.m_method = BKProbeMethod::getIntoHash;
  BKProbeRequest request = Request(p, p.m_strPageUrl);
  request.m_bKeepBody = keep;
  p.m_answer = co_await p.m_io.Perform(std::move(request));
  const BKProbeAnswer& answer = p.m_answer;
  if (answer.m_setup != BKProbeAnswer::Setup::ok) co_return Fail(kHeadersFailed);
  // A body cut at the hash's limit ends the transfer early: that is no failure.
  if (answer.m_rc != CURLE_OK && !(answer.m_rc == CURLE_WRITE_ERROR && answer.m_bBodyCut)) {
    co_return Fail(kSendFailed + answer.m_strError);
  }
  if (!answer.m_nStatus) co_return Fail(kNoStatus);
  if (answer.m_nStatus < 200 || answer.m_nStatus > 299) {
    co_return Fail(BKProbeStatusText(answer.m_nStatus));
  }
  co_return std::nullopt;
}

// The text of the page p.m_answer holds, read here on the worker thread.
BKPageText PageText(const Probe& p) {
  std::string contentType;
  BKFindHeader(p.m_answer.m_strHeaders, "Content-Type", contentType);
  return BKReadPageText(p.m_answer.m_strBody, contentType);
}

// No date to go by: the page's ETag, else what its body hashes to. With
// CompareText only an unchanged ETag spares the body: the text decides.
BKProbeStep<BKProbeResult> Validators(Probe& p) {
  BKProbeResult result{true, ""};
  result.m_bValidator = true;
  std::string etag;
  const bool compareText = p.m_options.m_bCompareText;
  if (BKFindHeader(p.m_answer.m_strHeaders, "ETag", etag) && !etag.empty() &&
      (!compareText || BKETagUnchanged(p.m_known.m_strETag, etag))) {
    result.m_validator = {BKValidatorKind::etag, etag};
    co_return result;
  }
  if (auto failed = co_await GetBody(p, compareText)) co_return std::move(*failed);
  result.m_validator = {BKValidatorKind::bodyHash, p.m_answer.m_strBodyHash};
  if (compareText) {
    result.m_bValidator = false;
    result.m_bBody = true;
    std::string fresh;
    if (BKFindHeader(p.m_answer.m_strHeaders, "ETag", fresh) && !fresh.empty()) etag = fresh;
    result.m_strETag = etag;
    result.m_strBodyHash = p.m_answer.m_strBodyHash;
    result.m_page = PageText(p);
  }
  co_return result;
}

// KeepText: the page's date moved on past the stored one (a first date only
// records, as it reports nothing).
bool DateMovedOn(const Probe& p, const std::string& lastModified) {
  BKDateTime date;
  const BKDateTime& stored = p.m_known.m_stLastUpdate;
  return p.m_options.m_bKeepText && !stored.IsEmpty() && ParseServerTime(lastModified, date) &&
         BKIsStorableTime(date) && !(date == stored) && IsAtOrAfter(date, stored);
}

// One GET for the text of a dated page found updated; a failure there
// leaves the date as the result, without text.
BKProbeStep<BKProbeResult> WithText(Probe& p, BKProbeResult dated) {
  if (!co_await GetBody(p, true)) {
    BKPageText page = PageText(p);
    if (page.m_status == BKPageTextStatus::text) dated.m_page = std::move(page);
  }
  co_return dated;
}

}  // namespace

BKProbeTask BKProbeItem(BKProbeIo& io, std::string url, BKProbeKnown known) {
  Probe p(io, std::move(url), std::move(known));
  if (BKRequestUrlFor(p.m_strUrl, p.m_options.m_bHttps, p.m_strRequestUrl) != BKUrlCheck::http) {
    co_return Fail(kBadUrl);
  }
  p.m_strPageUrl = p.m_strRequestUrl;
  // In this order; each may end the probe. A new step goes into this list.
  for (Step (*step)(Probe&) : {Head, Credentials, RetryAfter, FallbackGet, Redirects}) {
    if (std::optional<BKProbeResult> end = co_await step(p)) co_return std::move(*end);
  }
  if (std::optional<BKProbeResult> dated = LastModified(p)) {
    if (dated->m_bOk && DateMovedOn(p, dated->m_strText)) {
      co_return co_await WithText(p, std::move(*dated));
    }
    co_return std::move(*dated);
  }
  co_return co_await Validators(p);
}

bool BKRefusedAsHttps(const std::string& url, const BKProbeResult& result) {
  std::string requestUrl;
  return !result.m_bOk && result.m_strText == kBadUrl &&
         BKRequestUrl(url, requestUrl) == BKUrlCheck::notHttp &&
         BKRequestUrlFor(url, true, requestUrl) == BKUrlCheck::http;
}
