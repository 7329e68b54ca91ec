#pragma once
// Date and time texts: the stored form "%Y/%m/%d %H:%M:%S", the server's
// Last-Modified form, and the time order. Stored times are Japan wall-clock
// times (GMT+9, no daylight saving) on every machine, whatever TZ says.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// A broken-down Japan wall-clock time. Day of week and milliseconds are not maintained.
struct BKDateTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;

  // No update time known: year through second all zero.
  bool IsEmpty() const;
  bool operator==(const BKDateTime&) const = default;
};

// Calendar time of a record: 0 for a year below 1900, -1 before 1970 UTC or
// beyond the calendar; otherwise the record read as GMT+9 (fields normalised).
time_t BKToCalendarTime(const BKDateTime& t);

// The current time as a record, in Japan time.
BKDateTime BKNow();
// The record of a calendar time, in Japan time.
BKDateTime BKFromCalendarTime(time_t value);

// True when the stored form keeps the record as a date: from 1970 UTC on
// (FormatStoredTime gives an empty or a made-up text otherwise).
bool BKIsStorableTime(const BKDateTime& t);

// Text of a record; false (and empty) for the empty record; true and empty when
// the calendar conversion gave -1.
bool FormatStoredTime(const BKDateTime& t, std::string& text);
bool ParseStoredTime(std::string_view text, BKDateTime& t);
// Last-Modified text → Japan time. Texts over 255 characters are cut to 255.
bool ParseServerTime(std::string_view text, BKDateTime& t);
bool IsAtOrAfter(const BKDateTime& a, const BKDateTime& b);

// Local time of t: "%Y/%m/%d %H:%M:%S", or with two blanks between date and
// time when bTwoBlanks (the folder properties and the log use that form).
std::string BKFormatLocalTime(time_t t, bool bTwoBlanks);
