/*
 * Checks that a Retry-After value, given as seconds or as a date in one of three HTTP forms,
 * becomes a wait counted from a fixed now, so the results don't depend on the clock.
 */
#include "survey/retry_after.h"

#include <gtest/gtest.h>

namespace {

TEST(RetryAfterTest, SecondsOrDateWithinTheCap) {
  const time_t now = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
  struct Case {
    const char* value;
    bool ok;
    int seconds;
  };
  // The longest wait accepted is 120; 121 is refused, not shortened. A date counts as its distance
  // from now: 08:50:37 less 08:49:37 gives 60.
  const Case cases[] = {
      {"0", true, 0},
      {"1", true, 1},
      {"120", true, 120},
      {"121", false, 0},
      {"99999999999999999999", false, 0},
      {"-1", false, 0},
      {" 5", false, 0},
      {"", false, 0},
      {"soon", false, 0},
      {"Sun, 06 Nov 1994 08:50:37 GMT", true, 60},    // IMF date
      {"Sunday, 06-Nov-94 08:51:37 GMT", true, 120},  // obsolete RFC 850 form
      {"Sun Nov  6 08:49:47 1994", true, 10},         // asctime form
      {"Sun, 06 Nov 1994 08:00:00 GMT", true, 0},     // past: at once
      {"Sun, 06 Nov 1994 09:49:37 GMT", false, 0},    // an hour: beyond the cap
  };
  for (const Case& c : cases) {
    // No row expects -1, so a success that leaves seconds unset fails.
    int seconds = -1;
    EXPECT_EQ(BKRetryAfterSeconds(c.value, now, seconds), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(seconds, c.seconds) << c.value;
    }
  }
}

}  // namespace
