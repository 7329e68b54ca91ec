#include "store/datetime.h"

#include <cstdio>

#include "store/ascii_case.h"

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr time_t kJapanOffset = 9 * 60 * 60;  // GMT+9, no daylight saving

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a number the way atoi does: blanks, an optional sign, digits up to the
// first non-digit; no digits read as 0. The result lands in a 16-bit field.
uint16_t ReadNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    if (value < 1000000000LL) value = value * 10 + (s[i] - '0');
  }
  return static_cast<uint16_t>(negative ? -value : value);
}

// Japan wall-clock fields of a calendar time.
bool JapanFields(time_t value, struct tm& tm) {
  time_t japan = value + kJapanOffset;
  return gmtime_r(&japan, &tm) != nullptr;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int month, int year) {
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

// Scanner over a server date text; each Take stops before a delimiter or at the end.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {}
  void Skip(std::string_view set) {
    while (m_pos < m_text.size() && set.find(m_text[m_pos]) != std::string_view::npos) ++m_pos;
  }
  std::string_view Take(std::string_view stops) {
    size_t start = m_pos;
    while (m_pos < m_text.size() && stops.find(m_text[m_pos]) == std::string_view::npos) ++m_pos;
    return m_text.substr(start, m_pos - start);
  }
  // The character that ended the last Take, or NUL at the end.
  char Current() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
  void Advance() {
    if (m_pos < m_text.size()) ++m_pos;
  }
  std::string_view Rest() const { return m_text.substr(m_pos); }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
};

}  // namespace

bool BKDateTime::IsEmpty() const {
  return wYear == 0 && wMonth == 0 && wDay == 0 && wHour == 0 && wMinute == 0 && wSecond == 0;
}

time_t BKToCalendarTime(const BKDateTime& t) {
  if (t.wYear < 1900) return 0;
  struct tm tm = {};
  tm.tm_year = t.wYear - 1900;
  tm.tm_mon = t.wMonth - 1;
  tm.tm_mday = t.wDay;
  tm.tm_hour = t.wHour;
  tm.tm_min = t.wMinute;
  tm.tm_sec = t.wSecond;
  // timegm normalises the fields like mktime, but in no zone of the machine's:
  // a stored time must mean the same instant under any TZ.
  time_t value = timegm(&tm);
  if (value == static_cast<time_t>(-1)) return value;
  value -= kJapanOffset;
  // Calendar time starts in 1970; negative values before that are treated like
  // the program's own error value.
  return value < 0 ? static_cast<time_t>(-1) : value;
}

BKDateTime BKFromCalendarTime(time_t value) {
  struct tm tm = {};
  BKDateTime t;
  if (!JapanFields(value, tm)) return t;
  t.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
  t.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  t.wDay = static_cast<uint16_t>(tm.tm_mday);
  t.wHour = static_cast<uint16_t>(tm.tm_hour);
  t.wMinute = static_cast<uint16_t>(tm.tm_min);
  t.wSecond = static_cast<uint16_t>(tm.tm_sec);
  return t;
}

BKDateTime BKNow() { return BKFromCalendarTime(time(nullptr)); }

bool BKIsStorableTime(const BKDateTime& t) {
  return !t.IsEmpty() && t.wYear >= 1900 && BKToCalendarTime(t) != static_cast<time_t>(-1);
}

bool FormatStoredTime(const BKDateTime& t, std::string& text) {
  text.clear();
  if (t.IsEmpty()) return false;
  time_t value = BKToCalendarTime(t);
  if (value == -1) return true;
  struct tm tm = {};
  if (!JapanFields(value, tm)) return true;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  text = buf;
  return true;
}

bool ParseStoredTime(std::string_view text, BKDateTime& t) {
  t = BKDateTime{};
  const char separators[5] = {'/', '/', ' ', ':', ':'};
  uint16_t* fields[5] = {&t.wYear, &t.wMonth, &t.wDay, &t.wHour, &t.wMinute};
  for (int k = 0; k < 5; ++k) {
    size_t at = text.find(separators[k]);
    if (at == std::string_view::npos) return false;
    *fields[k] = ReadNumber(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  t.wSecond = ReadNumber(text.substr(0, 2));
  return true;
}

bool ParseServerTime(std::string_view text, BKDateTime& t) {
  t = BKDateTime{};
  Scanner s(text.substr(0, 255));  // the working copy holds 255 characters

  s.Take(", ");  // weekday, whatever it says
  s.Skip(", ");
  int day = ReadNumber(s.Take(" -"));

  s.Skip(" -");
  std::string_view monthName = s.Take(" -");
  int month = 0;
  for (int m = 0; m < 12; ++m) {
    if (BKEqualsNoCase(monthName, kMonthNames[m])) month = m + 1;
  }
  if (month == 0) return false;

  s.Skip(" -");
  int year = ReadNumber(s.Take(" -"));
  if (year < 100) year += year <= 70 ? 2000 : 1900;

  s.Skip(" ");
  int hour = ReadNumber(s.Take(": "));
  if (s.Current() != ':') return false;
  s.Advance();
  int minute = ReadNumber(s.Take(": "));
  if (s.Current() != ':') return false;
  s.Advance();
  int second = ReadNumber(s.Take(": "));

  s.Skip(" ");
  std::string_view zone = s.Rest();
  if (zone != "JST" && zone != "+09" && zone != ":Ja") {
    // Servers send GMT; the program keeps Japan time, whatever the machine's zone.
    hour += 9;
    if (hour >= 24) {
      hour -= 24;
      ++day;
      if (day > MonthLength(month, year)) {
        day -= MonthLength(month, year);
        ++month;
        if (month > 12) {
          month -= 12;
          ++year;
        }
      }
    }
  }

  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
      day > MonthLength(month, year) || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  return true;
}

bool IsAtOrAfter(const BKDateTime& a, const BKDateTime& b) {
  return BKToCalendarTime(a) >= BKToCalendarTime(b);
}

std::string BKFormatLocalTime(time_t t, bool bTwoBlanks) {
  struct tm local {};
  if (!localtime_r(&t, &local)) return std::string();
  char buf[64];
  const char* pattern = bTwoBlanks ? "%Y/%m/%d  %H:%M:%S" : "%Y/%m/%d %H:%M:%S";
  size_t n = std::strftime(buf, sizeof buf, pattern, &local);
  return std::string(buf, n);
}
