#pragma once
// One request of a probe on an item's easy handle: sets the handle's options
// for it (fixed headers, time-out, the options for today's web, the method,
// credentials) and puts every one of them back when it goes, whatever way the
// transfer ended: the handle serves the next request and the next item.

#include <curl/curl.h>

#include "app/c_handle.h"
#include "survey/body_hash.h"
#include "survey/probe_io.h"

class BKTransfer;
struct BKSurveyOptions;

class BKCurlRequest {
 public:
  BKCurlRequest(BKTransfer& transfer, const BKProbeRequest& request,
                const BKSurveyOptions& options);
  ~BKCurlRequest();
  BKCurlRequest(const BKCurlRequest&) = delete;
  BKCurlRequest& operator=(const BKCurlRequest&) = delete;

  // False when the handle refused an option (the request must not go out).
  bool Accepted() const { return m_bAccepted; }
  // After the transfer ended with rc (as BKTransfer::End gave it).
  BKProbeAnswer Answer(CURLcode rc, std::string error) const;

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* self);

  BKTransfer& m_transfer;
  CURL* m_pCurl;
  BKCHandle<curl_slist, curl_slist_free_all> m_headers;
  BKBodyHash m_hash;
  bool m_bHashing = false;
  bool m_bKeepBody = false;
  std::string m_strBody;  // m_bKeepBody: what went into the hash
  bool m_bCut = false;
  bool m_bAccepted = false;
};
