#pragma once
// How long a server that answered 429 or 503 asks us to wait (Retry-After).

#include <ctime>
#include <string>

// The longest wait a survey accepts; a server asking for more gets its error text.
constexpr int BK_RETRY_AFTER_CAP_S = 120;

// Seconds to wait from now, read from a Retry-After value: delay-seconds or
// an HTTP date (a date already past means at once). False when the value is
// neither, or the wait passes the cap.
bool BKRetryAfterSeconds(const std::string& value, time_t now, int& seconds);
