#pragma once
// How a survey talks to servers: the engine's connection counts and the
// options for today's web, from the [Survey] section of the settings file.
// Every option off (the defaults) is the classic survey: http only, one
// redirection, HEAD only, Last-Modified only, no waiting on 429/503.

#include <string>
#include <vector>

constexpr const char* BK_SURVEY_SECTION = "Survey";
constexpr int BK_MODERN_REDIRECTS = 5;

struct BKSurveyOptions {
  int m_nConnections = 8;             // probes in flight at once (1: one after another)
  int m_nConnectionsPerHost = 2;      // at most this many to one host at once
  bool m_bHttps = false;              // https URLs are surveyed too
  int m_nRedirects = 1;               // hops followed; more than 1 also takes 307/308
  bool m_bGetFallback = false;        // HEAD refused with 405/501: ask with GET
  bool m_bChangeWithoutDate = false;  // no Last-Modified: compare ETag or body hash
  bool m_bCompareText = false;        // ...and for an HTML page, its visible text, not its bytes
  bool m_bRetryAfter = false;         // 429/503 with Retry-After: wait, ask once more
  // A page whose Last-Modified moved on is fetched once more with GET, so
  // that its text (and what changed) is kept too; not part of Modern.
  bool m_bKeepText = false;
  int m_nTextCacheMB = 200;  // bound of the kept page texts (survey/text_cache.h)
  std::string m_strUserAgent = "Veldrin";

  // Switches on every option for today's web (the window's one switch, the
  // terminal's --modern): Https, Redirects 5 (unless more were asked for),
  // GetFallback, ChangeWithoutDate, CompareText, RetryAfter.
  void SetModern();
};

// The [Survey] keys as the settings file holds them: the one switch apart
// from the single options it switches on.
struct BKSurveySettings {
  bool m_bModern = false;
  BKSurveyOptions m_options;  // the single keys, without the switch applied

  BKSurveyOptions Effective() const;
};

// Reads [Survey]; absent or unreadable keys keep the defaults above, numbers
// are clamped to a sane range.
BKSurveySettings BKLoadSurveySettings(const std::string& settingsFile);
// Writes every key; false when the settings file could not be written.
bool BKSaveSurveySettings(const std::string& settingsFile, const BKSurveySettings& settings);
// The options in effect: the single keys, with Modern=true applying
// SetModern() on top.
BKSurveyOptions BKLoadSurveyOptions(const std::string& settingsFile);

// The keys by name, as a terminal reads and writes them, in the order they are listed.
std::vector<std::string> BKSurveyKeyNames();
// The value of a key as text (booleans as true/false); false for no such key.
bool BKGetSurveySetting(const BKSurveySettings& settings, const std::string& key,
                        std::string& value);
// Sets a key (its name in any letter case) from text: true/false/1/0 for a
// switch, a whole number in the key's range, any text for the User-Agent
// (empty: the default). False with the reason when the key or value is wrong.
bool BKSetSurveySetting(BKSurveySettings& settings, const std::string& key,
                        const std::string& value, std::string& error);
