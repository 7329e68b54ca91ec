#include "survey/time_mask.h"

#include <glib.h>

namespace {

// Text reaches here with its white space collapsed to single spaces, so a
// pattern never reaches across two blocks (lines).
// Digits as pages write them, full width included.
#define D "[0-9０-９]"
#define MONTH                                                                                  \
  "(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:" \
  "ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\\.?"
#define WEEKDAY "(?:(?:mon|tue(?:s)?|wed(?:nes)?|thu(?:rs?)?|fri|sat(?:ur)?|sun)(?:day)?\\.?,? )?"
#define ORDINAL "(?:st|nd|rd|th)?"
#define CLOCK "(?:[01]?[0-9]|2[0-3]):[0-5][0-9](?::[0-5][0-9](?:\\.[0-9]+)?)?"
#define ZONE "(?: ?(?:[ap]\\.?m(?![a-z])\\.?|(?:z|utc|gmt|jst|[+-][0-9]{2}:?[0-9]{2})\\b))*"
#define JWEEKDAY "(?: ?[（(][月火水木金土日](?:曜日?)?[)）])?"

// Longest forms first, so that a date with its time becomes one mark.
constexpr const char* kDates =
    "(?<![0-9])[0-9]{4}[-/.][01]?[0-9][-/.][0-3]?[0-9](?:[t ]" CLOCK ")?" ZONE
    "(?![0-9])"
    "|(?<![0-9.])[0-3]?[0-9][/.][01]?[0-9][/.][0-9]{4}(?![0-9])"
    "|\\b" WEEKDAY MONTH " [0-3]?[0-9]" ORDINAL
    ",? [0-9]{4}\\b"
    "|\\b" WEEKDAY "[0-3]?[0-9]" ORDINAL " (?:of )?" MONTH
    ",? [0-9]{4}\\b"
    "|(?:" D "{4} ?年 ?)?" D "{1,2} ?月 ?" D "{1,2} ?日" JWEEKDAY "|(?<![0-9/])" D "{1,2}/" D
    "{1,2}(?: ?[（(][月火水木金土日](?:曜日?)?[)）])"
    "|" D "{1,2} ?時(?: ?" D "{1,2} ?分(?: ?" D
    "{1,2} ?秒)?)?"
    "|(?<![0-9:])" CLOCK ZONE "(?![0-9:])";

constexpr const char* kRelative =
    "\\b(?:[0-9]+|an?|one|a few|several) ?(?:s|secs?|seconds?|m|mins?|minutes?|h|hrs?|hours?|"
    "d|days?|w|wks?|weeks?|mos?|months?|y|yrs?|years?) ago\\b"
    "|\\bjust now\\b"
    "|" D
    "+ ?(?:秒|分|時間|日|週間?|か月|ヶ月|カ月|ケ月|年)前"
    "|たった今";

#undef D
#undef MONTH
#undef WEEKDAY
#undef ORDINAL
#undef CLOCK
#undef ZONE
#undef JWEEKDAY

GRegex* Compile(const char* pattern) {
  // Compiled once; a GRegex is immutable and serves every thread.
  GRegex* regex =
      g_regex_new(pattern, static_cast<GRegexCompileFlags>(G_REGEX_CASELESS | G_REGEX_OPTIMIZE),
                  static_cast<GRegexMatchFlags>(0), nullptr);
  g_assert(regex);
  return regex;
}

std::string Replace(GRegex* regex, const std::string& text) {
  gchar* replaced =
      g_regex_replace_literal(regex, text.c_str(), static_cast<gssize>(text.size()), 0,
                              BK_TIME_MARK, static_cast<GRegexMatchFlags>(0), nullptr);
  if (!replaced) return text;
  std::string out(replaced);
  g_free(replaced);
  return out;
}

}  // namespace

std::string BKMaskTimes(const std::string& text, const BKTimeMaskRules& rules) {
  static GRegex* const dates = Compile(kDates);
  static GRegex* const relative = Compile(kRelative);
  std::string out = text;
  if (rules.m_bRelative) out = Replace(relative, out);
  if (rules.m_bDates) out = Replace(dates, out);
  return out;
}
