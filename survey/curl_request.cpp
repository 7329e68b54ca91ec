#include "survey/curl_request.h"

#include <algorithm>
#include <cstdlib>

#include "survey/internet_session.h"
#include "survey/probe.h"
#include "survey/survey_options.h"

namespace {

// The options of today's web (or the classic ones); a handle serves many items.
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

}  // namespace

BKCurlRequest::BKCurlRequest(BKTransfer& transfer, const BKProbeRequest& request,
                             const BKSurveyOptions& options)
    : m_transfer(transfer), m_pCurl(transfer.Handle()) {
  for (const char* h : {"Accept: text/*", "Pragma: no-cache", "Cache-Control: no-cache"}) {
    curl_slist* list = curl_slist_append(m_headers.get(), h);
    if (!list) return;
    // The first append makes the head; later ones return it again.
    (void)m_headers.release();
    m_headers.reset(list);
  }
  // The whole transfer is bounded: a HEAD is one send and one header receive.
  bool ok = curl_easy_setopt(m_pCurl, CURLOPT_NOBODY, 1L) == CURLE_OK &&
            curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, m_headers.get()) == CURLE_OK &&
            curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT_MS, g_nSurveyTimeoutMs) == CURLE_OK &&
            SetModernOptions(m_pCurl, options);
  switch (request.m_method) {
    case BKProbeMethod::head: break;
    case BKProbeMethod::getNoBody:
      // A connection with an unread body must not serve the next request.
      ok = ok && curl_easy_setopt(m_pCurl, CURLOPT_CUSTOMREQUEST, "GET") == CURLE_OK &&
           curl_easy_setopt(m_pCurl, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
      break;
    case BKProbeMethod::getIntoHash:
      // A body cut short at the hash's limit ends the transfer; libcurl drops
      // that connection itself.
      m_bHashing = true;
      m_bKeepBody = request.m_bKeepBody;
      ok = ok && curl_easy_setopt(m_pCurl, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
           curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK &&
           curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, this) == CURLE_OK;
      break;
  }
  if (request.m_credentials) {
    ok = ok && curl_easy_setopt(m_pCurl, CURLOPT_HTTPAUTH, request.m_nAuthScheme) == CURLE_OK &&
         curl_easy_setopt(m_pCurl, CURLOPT_USERNAME, request.m_credentials->User().c_str()) ==
             CURLE_OK &&
         curl_easy_setopt(m_pCurl, CURLOPT_PASSWORD, request.m_credentials->Password().c_str()) ==
             CURLE_OK;
  }
  m_bAccepted = ok && curl_easy_setopt(m_pCurl, CURLOPT_URL, request.m_strUrl.c_str()) == CURLE_OK;
}

BKCurlRequest::~BKCurlRequest() {
  curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(m_pCurl, CURLOPT_CUSTOMREQUEST, nullptr);
  curl_easy_setopt(m_pCurl, CURLOPT_FORBID_REUSE, 0L);
  curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, nullptr);
  curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(m_pCurl, CURLOPT_NOBODY, 1L);
  // libcurl keeps its own copies of the credentials: take them off again.
  curl_easy_setopt(m_pCurl, CURLOPT_USERNAME, nullptr);
  curl_easy_setopt(m_pCurl, CURLOPT_PASSWORD, nullptr);
  curl_easy_setopt(m_pCurl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
}

BKProbeAnswer BKCurlRequest::Answer(CURLcode rc, std::string error) const {
  BKProbeAnswer answer;
  answer.m_rc = rc;
  answer.m_strError = std::move(error);
  long status = 0;
  if (curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) {
    answer.m_nStatus = status;
  }
  answer.m_nInformational = m_transfer.InformationalStatus();
  answer.m_strHeaders = m_transfer.ResponseHeaders();
  if (m_bHashing) answer.m_strBodyHash = m_hash.Hex();
  answer.m_bBodyCut = m_bCut;
  if (m_bKeepBody) answer.m_strBody = m_strBody;
  return answer;
}

size_t BKCurlRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<BKCurlRequest*>(self);
  const size_t bytes = size * count;
  // The same bound as the hash: what is kept is what was hashed.
  if (request->m_bKeepBody) {
    request->m_strBody.append(data,
                              std::min(bytes, BK_BODY_HASH_LIMIT - request->m_strBody.size()));
  }
  if (request->m_hash.Add(data, bytes)) return bytes;
  request->m_bCut = true;
  return 0;
}
