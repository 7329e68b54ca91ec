/*
 * Checks the conversions between server times, stored times, calendar seconds and the BKDateTime
 * record, with Japan wall-clock time as the common measure. Many tests walk a table of inputs and
 * expected results, and Show turns a record into text so that it can be compared and printed on
 * failure. The time zone is state of the whole process: the fixture sets it before a test body
 * runs, and one test changes it to check that the answers stay the same.
 */
#include "store/datetime.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>

#include "support/date_time.h"

namespace {

class DateTimeTest : public ::testing::Test {
 protected:
  // The stored times are Japan wall-clock times; pin the zone so that the
  // binary gives the same answers when it is run directly.
  void SetUp() override {
    // The last argument makes this replace a TZ inherited from the shell, and tzset makes the C
    // library read the new value.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
  }
};

// Prints day of week and milliseconds too, so comparing two Show texts also catches a difference
// in those fields.
std::string Show(const BKDateTime& t) {
  char buf[64];
  snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d (dow %d, ms %d)", t.wYear, t.wMonth,
           t.wDay, t.wHour, t.wMinute, t.wSecond, t.wDayOfWeek, t.wMilliseconds);
  return buf;
}

TEST_F(DateTimeTest, ParseServerTime) {
  struct Case {
    const char* input;
    bool ok;
    BKDateTime expected;
  };
  // Nine hours are added unless the text ends in JST, +09 or :Ja, so 06:25:24 GMT becomes
  // 15:25:24, and 20:00 on 30 November becomes 05:00 on 1 December. The weekday is not checked
  // against the date: that 30 November was a Thursday. Two-digit years up to 70 belong to 20xx and
  // from 71 to 19xx. Hour 30 passes because 30 + 9 = 39 is 15:00 a day later; 40 + 9 = 49 would
  // still be 25 after one day and is refused.
  const Case cases[] = {
      {"Wed, 15 Nov 1995 06:25:24 GMT", true, BKTime(1995, 11, 15, 15, 25, 24)},
      {"Sunday, 06-Nov-94 08:49:37 GMT", true, BKTime(1994, 11, 6, 17, 49, 37)},
      {"Fri, 31 Dec 1999 23:00:00 GMT", true, BKTime(2000, 1, 1, 8, 0, 0)},
      {"Mon, 28 Feb 2000 20:00:00 GMT", true, BKTime(2000, 2, 29, 5, 0, 0)},
      {"Tue, 29 Feb 2000 20:00:00 GMT", true, BKTime(2000, 3, 1, 5, 0, 0)},
      {"Sat, 28 Feb 1998 20:00:00 GMT", true, BKTime(1998, 3, 1, 5, 0, 0)},
      {"Wed, 30 Nov 1995 20:00:00 GMT", true, BKTime(1995, 12, 1, 5, 0, 0)},
      // Zones that already mean Japan time; letter case counts.
      {"Wed, 15 Nov 1995 06:25:24 JST", true, BKTime(1995, 11, 15, 6, 25, 24)},
      {"Wed, 15 Nov 1995 06:25:24 +09", true, BKTime(1995, 11, 15, 6, 25, 24)},
      {"Wed, 15 Nov 1995 06:25:24:Ja", true, BKTime(1995, 11, 15, 6, 25, 24)},
      {"Wed, 15 Nov 1995 06:25:24 jst", true, BKTime(1995, 11, 15, 15, 25, 24)},
      {"Wed, 15 Nov 1995 06:25:24 +0900", true, BKTime(1995, 11, 15, 15, 25, 24)},
      {"Wed, 15 Nov 1995 06:25:24", true, BKTime(1995, 11, 15, 15, 25, 24)},
      {"Wed, 15 nov 1995 06:25:24 GMT", true, BKTime(1995, 11, 15, 15, 25, 24)},
      {"Wed, 15 NOV 1995 06:25:24 GMT", true, BKTime(1995, 11, 15, 15, 25, 24)},
      {"Wed, 15 November 1995 06:25:24 GMT", false, {}},
      {"15 Nov 1995 06:25:24 GMT", false, {}},
      {"Sun Nov  6 08:49:37 1994", false, {}},
      {"Wed, 15 Nov 1995 06:25 GMT", false, {}},
      {"Wed, 15 Nov 1995 06 25:24 GMT", false, {}},
      {"Wed, 15-Nov-95 06:25:24 GMT", true, BKTime(1995, 11, 15, 15, 25, 24)},
      {"Wed, 15-Nov-70 06:25:24 GMT", true, BKTime(2070, 11, 15, 15, 25, 24)},
      {"Wed, 15-Nov-71 06:25:24 GMT", true, BKTime(1971, 11, 15, 15, 25, 24)},
      {"Wed, 15-Nov-00 06:25:24 GMT", true, BKTime(2000, 11, 15, 15, 25, 24)},
      {"Wed, 15 Nov 1995 30:00:00 GMT", true, BKTime(1995, 11, 16, 15, 0, 0)},
      {"Wed, 15 Nov 1995 40:00:00 GMT", false, {}},
      {"Wed, 31 Nov 1995 01:00:00 GMT", false, {}},
      {"Wed, 29 Feb 1995 01:00:00 GMT", false, {}},
      {"Wed, 0 Nov 1995 01:00:00 GMT", false, {}},
      {"Wed, 15 Nov 1995 01:60:00 GMT", false, {}},
      {"Wed, 15 Nov 1995 01:00:60 GMT", false, {}},
      {"Wed, 15 Nov 1600 01:00:00 GMT", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    BKDateTime t = BKTime(1, 2, 3, 4, 5, 6);
    bool ok = ParseServerTime(c.input, t);
    EXPECT_EQ(ok, c.ok) << c.input;
    // The record is compared after a success; what a refused text leaves in t is not fixed by this
    // test.
    if (c.ok && ok) {
      EXPECT_EQ(Show(t), Show(c.expected)) << c.input;
    }
  }
}

TEST_F(DateTimeTest, ParseServerTimeReadsOnly255Characters) {
  // The text before the padding has 26 characters, so 229 blanks fill it up to 255 and JST starts
  // just past the cut. Without a zone the time counts as GMT, hence 15:25:24 and not 06:25:24.
  std::string pad(255 - std::string("Wed, 15 Nov 1995 06:25:24 ").size(), ' ');
  BKDateTime t;
  // Everything after the cut (here the zone text) is never seen.
  ASSERT_TRUE(ParseServerTime("Wed, 15 Nov 1995 06:25:24 " + pad + "JST", t));
  EXPECT_EQ(Show(t), Show(BKTime(1995, 11, 15, 15, 25, 24)));
  // Cut inside the seconds: "3456" would be refused, the "3" left is fine.
  std::string longWeekday(239, 'x');
  // 239 characters of weekday and the 16 of ", 1 Nov 95 1:2:3" make exactly 255. Hour 1 then gets
  // its nine hours and becomes 10.
  ASSERT_TRUE(ParseServerTime(longWeekday + ", 1 Nov 95 1:2:3456", t));
  EXPECT_EQ(Show(t), Show(BKTime(1995, 11, 1, 10, 2, 3)));
}

TEST_F(DateTimeTest, ParseStoredTime) {
  struct Case {
    const char* input;
    bool ok;
    BKDateTime expected;
  };
  // A field counts once its separator is found: "2000/03/28" lacks the blank after the day, so the
  // day stays 0, while "2000/03/28 02" keeps day 28 but loses the hour. Seconds take two digits at
  // the most, so "345" gives 34. In "2000/03/ 8 02:03:04" the 8 slides into the hour.
  const Case cases[] = {
      {"2000/03/28 02:31:34", true, BKTime(2000, 3, 28, 2, 31, 34)},
      {"2000/3/8 2:3:4", true, BKTime(2000, 3, 8, 2, 3, 4)},
      {"2000/03/28 02:31:345", true, BKTime(2000, 3, 28, 2, 31, 34)},
      {"2000/3/8 2:3: 4", true, BKTime(2000, 3, 8, 2, 3, 4)},
      {"2000/03/ 8 02:03:04", true, BKTime(2000, 3, 0, 8, 3, 4)},       // the blank ends the day
      {"2000/13/40 25:61:99", true, BKTime(2000, 13, 40, 25, 61, 99)},  // no range check
      {"2000/03/28", false, BKTime(2000, 3, 0, 0, 0, 0)},
      {"2000/03/28 02", false, BKTime(2000, 3, 28, 0, 0, 0)},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // Starting from nines shows that a refused text overwrites the record as well: fields not
    // reached come back as 0, not 9.
    BKDateTime t = BKTime(9, 9, 9, 9, 9, 9);
    EXPECT_EQ(ParseStoredTime(c.input, t), c.ok) << c.input;
    EXPECT_EQ(Show(t), Show(c.expected)) << c.input;
  }
}

TEST_F(DateTimeTest, FormatStoredTime) {
  struct Case {
    BKDateTime input;
    bool ok;
    const char* text;
  };
  // An empty record is the one case that returns false. Out-of-range fields are carried over, so
  // 31 April becomes 1 May. A time before 1970 UTC returns true with an empty text, yet the year
  // 1899 gives the text of second 0, which is 09:00 in Japan. A true result therefore does not
  // prove that the time was written.
  const Case cases[] = {
      {{}, false, ""},
      {BKTime(2000, 3, 8, 2, 3, 4), true, "2000/03/08 02:03:04"},
      {BKTime(2000, 4, 31, 10, 0, 0), true, "2000/05/01 10:00:00"},
      {BKTime(2000, 3, 8, 24, 0, 0), true, "2000/03/09 00:00:00"},
      {BKTime(2000, 13, 1, 0, 0, 0), true, "2001/01/01 00:00:00"},
      {BKTime(2000, 3, 8, 2, 3, 60), true, "2000/03/08 02:04:00"},
      {BKTime(1899, 5, 5, 5, 5, 5), true, "1970/01/01 09:00:00"},
      {BKTime(1950, 1, 1, 0, 0, 0), true, ""},
      {BKTime(1970, 1, 1, 8, 59, 59), true, ""},  // one second before 1970 UTC
      {BKTime(1970, 1, 1, 9, 0, 0), true, "1970/01/01 09:00:00"},
      {BKTime(2100, 12, 31, 23, 59, 59), true, "2100/12/31 23:59:59"},  // past 2038
  };
  for (const Case& c : cases) {
    // The junk must be gone in the refused and the empty cases too, so callers never see an old
    // text.
    std::string text = "junk";
    EXPECT_EQ(FormatStoredTime(c.input, text), c.ok) << Show(c.input);
    EXPECT_EQ(text, c.text) << Show(c.input);
  }
}

TEST_F(DateTimeTest, FormatAndParseRoundTrip) {
  BKDateTime t = BKTime(2023, 7, 9, 23, 59, 1), back;
  std::string text;
  ASSERT_TRUE(FormatStoredTime(t, text));
  ASSERT_TRUE(ParseStoredTime(text, back));
  EXPECT_EQ(back, t);
}

TEST_F(DateTimeTest, IsAtOrAfter) {
  struct Case {
    BKDateTime a, b;
    bool expected;
  };
  const BKDateTime empty;
  // An empty time ranks below 2000 but above 1950, because times before 1970 count as -1 and so
  // are equal among themselves. The last case crosses 2038, where a 32-bit count of seconds would
  // wrap and turn the order round.
  const Case cases[] = {
      {BKTime(2000, 3, 8, 2, 3, 4), BKTime(2000, 3, 8, 2, 3, 4), true},
      {BKTime(2000, 3, 8, 2, 3, 5), BKTime(2000, 3, 8, 2, 3, 4), true},
      {BKTime(2000, 3, 8, 2, 3, 4), BKTime(2000, 3, 8, 2, 3, 5), false},
      {empty, BKTime(2000, 3, 8, 2, 3, 4), false},
      {BKTime(2000, 3, 8, 2, 3, 4), empty, true},
      {empty, empty, true},
      {empty, BKTime(1950, 1, 1, 0, 0, 0), true},
      {BKTime(1950, 1, 1, 0, 0, 0), empty, false},
      {BKTime(1950, 1, 1, 0, 0, 0), BKTime(1960, 1, 1, 0, 0, 0), true},   // both -1
      {BKTime(2000, 4, 31, 0, 0, 0), BKTime(2000, 5, 1, 0, 0, 0), true},  // normalised
      {BKTime(2040, 1, 1, 0, 0, 0), BKTime(2037, 12, 31, 0, 0, 0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAtOrAfter(c.a, c.b), c.expected) << Show(c.a) << " vs " << Show(c.b);
  }
}

// Stored times are Japan times: the machine's zone changes neither their text,
// nor their order, nor the current time as a record.
TEST_F(DateTimeTest, JapanTimeWhateverTheZone) {
  for (const char* zone : {"America/New_York", "UTC", "Asia/Tokyo"}) {
    setenv("TZ", zone, 1);
    tzset();
    const std::pair<BKDateTime, const char*> texts[] = {
        {BKTime(2024, 3, 10, 2, 30, 0), "2024/03/10 02:30:00"},  // no such hour in New York
        {BKTime(2024, 11, 3, 1, 30, 0), "2024/11/03 01:30:00"},  // twice in New York
        {BKTime(1970, 1, 1, 8, 59, 59), ""},
        {BKTime(1970, 1, 1, 9, 0, 0), "1970/01/01 09:00:00"},
    };
    for (const auto& [time, expected] : texts) {
      std::string text;
      EXPECT_TRUE(FormatStoredTime(time, text));
      EXPECT_EQ(text, expected) << zone << " " << Show(time);
    }
    // Read as New York time, 02:30 falls in the skipped hour and can turn into 03:30, which would
    // put it after 03:10.
    EXPECT_FALSE(IsAtOrAfter(BKTime(2024, 3, 10, 2, 30, 0), BKTime(2024, 3, 10, 3, 10, 0))) << zone;
    // Both times lie in the hour New York goes through twice, so a reading in that zone could take
    // 01:10 as the later pass.
    EXPECT_TRUE(IsAtOrAfter(BKTime(2024, 11, 3, 1, 50, 0), BKTime(2024, 11, 3, 1, 10, 0))) << zone;
    // 02:03:04 in Japan is 17:03:04 UTC on the day before, 7 March: 11023 days of 86400 seconds
    // plus 61384 seconds.
    EXPECT_EQ(BKToCalendarTime(BKTime(2000, 3, 8, 2, 3, 4)), 952448584) << zone;

    // The clock may tick between the calls, so the current time is held between two readings and
    // not compared with one.
    time_t before = time(nullptr);
    BKDateTime now = BKNow();
    time_t after = time(nullptr);
    EXPECT_GE(BKToCalendarTime(now), before) << zone;
    EXPECT_LE(BKToCalendarTime(now), after) << zone;
  }
  // TZ outlives this test, so it is put back to Tokyo whatever zone the list above ends with.
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
}

TEST_F(DateTimeTest, StorableTimes) {
  // Stricter than the result of FormatStoredTime, which is true for 1899 and for 08:59:59 on 1
  // January 1970. The first storable second is 09:00:00 that day, second 0 in UTC.
  const std::pair<BKDateTime, bool> cases[] = {
      {BKTime(1995, 11, 15, 15, 25, 24), true},
      {BKTime(1970, 1, 1, 9, 0, 0), true},
      {BKTime(30827, 12, 31, 23, 59, 59), true},
      {BKTime(1970, 1, 1, 8, 59, 59), false},
      {BKTime(1969, 12, 31, 0, 0, 0), false},
      {BKTime(1899, 5, 5, 5, 5, 5), false},  // would be written as 1970/01/01 09:00:00
      {BKTime(1601, 1, 1, 0, 0, 0), false},
      {BKDateTime{}, false},
  };
  for (const auto& [time, storable] : cases)
    EXPECT_EQ(BKIsStorableTime(time), storable) << Show(time);
}

TEST_F(DateTimeTest, EmptyIgnoresDayOfWeekAndMilliseconds) {
  BKDateTime t;
  t.wDayOfWeek = 3;
  t.wMilliseconds = 500;
  EXPECT_TRUE(t.IsEmpty());
  t.wSecond = 1;
  EXPECT_FALSE(t.IsEmpty());
}

TEST_F(DateTimeTest, ItemTimeHasOneBlankFolderTimeTwo) {
  // The same second as in the zone test above; the flag changes nothing but the number of blanks
  // between date and time.
  EXPECT_EQ(BKFormatLocalTime(952448584, false), "2000/03/08 02:03:04");
  EXPECT_EQ(BKFormatLocalTime(952448584, true), "2000/03/08  02:03:04");
}

}  // namespace
