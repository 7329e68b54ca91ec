#include "survey/retry_after.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

bool BKRetryAfterSeconds(const std::string& value, time_t now, int& seconds) {
  if (value.empty()) return false;
  if (std::all_of(value.begin(), value.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    // Compared as text first: a long run of digits is far beyond the cap.
    if (value.size() > 3) return false;
    seconds = std::stoi(value);
    return seconds <= BK_RETRY_AFTER_CAP_S;
  }
  // libcurl reads the three date forms HTTP allows.
  const time_t at = curl_getdate(value.c_str(), nullptr);
  if (at == -1) return false;
  const time_t wait = std::max<time_t>(at - now, 0);
  if (wait > BK_RETRY_AFTER_CAP_S) return false;
  seconds = static_cast<int>(wait);
  return true;
}
