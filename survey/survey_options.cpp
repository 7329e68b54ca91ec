/*
 * Ties the keys of one settings section to the fields of BKSurveySettings through a single table,
 * kKeys, which gives each key its kind and range. Loading, saving, listing and the access by name
 * all go through that table, then reach the field with Flag or Number, or directly for the one
 * text key. Loading is lenient and passes over or clamps what it cannot use, while setting by name
 * refuses it with a reason. The Modern switch is kept apart from the single options, and Effective
 * applies it to a copy, so they survive its being switched off.
 */
#include "survey/survey_options.h"

#include <algorithm>
#include <charconv>

#include "app/settings.h"
#include "store/ascii_case.h"

namespace {

// The kind picks the lookup: a flag key must be known to Flag and a number key to Number, because
// callers dereference the result without a check. A new key therefore needs both its table row and
// its line there.
enum class KeyKind { flag, number, text };

struct SurveyKey {
  const char* m_szName;
  KeyKind m_kind;
  int m_nLowest = 0;
  int m_nHighest = 0;
};

// In the order of the settings dialog: the switch, its single options, the engine, the agent.
constexpr SurveyKey kKeys[] = {
    {"Modern", KeyKind::flag},
    {"Https", KeyKind::flag},
    {"Redirects", KeyKind::number, 1, 20},
    {"GetFallback", KeyKind::flag},
    {"ChangeWithoutDate", KeyKind::flag},
    {"CompareText", KeyKind::flag},
    {"RetryAfter", KeyKind::flag},
    {"KeepText", KeyKind::flag},
    {"Connections", KeyKind::number, 1, 64},
    {"ConnectionsPerHost", KeyKind::number, 1, 16},
    {"TextCacheMB", KeyKind::number, 1, 100000},
    {"UserAgent", KeyKind::text},
};

// A text that goes into a request header: a line break there would add
// headers of its own, so no control character is taken.
bool WireSafe(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is -61 and would pass for a control
    // character without the cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

// Callers go on with the m_szName of the row found, not with the name they were given: Flag and
// Number compare exactly, so "https" has to become "Https" first.
const SurveyKey* FindKey(const std::string& name) {
  for (const SurveyKey& key : kKeys) {
    if (BKEqualsNoCase(name, key.m_szName)) return &key;
  }
  return nullptr;
}

// The field of a key, for reading and for setting alike.
template <class Settings>
auto Flag(Settings& s, const std::string& name) -> decltype(&s.m_bModern) {
  auto& o = s.m_options;
  if (name == "Modern") return &s.m_bModern;
  if (name == "Https") return &o.m_bHttps;
  if (name == "GetFallback") return &o.m_bGetFallback;
  if (name == "ChangeWithoutDate") return &o.m_bChangeWithoutDate;
  if (name == "CompareText") return &o.m_bCompareText;
  if (name == "RetryAfter") return &o.m_bRetryAfter;
  if (name == "KeepText") return &o.m_bKeepText;
  return nullptr;
}

template <class Settings>
auto Number(Settings& s, const std::string& name) -> decltype(&s.m_options.m_nRedirects) {
  auto& o = s.m_options;
  if (name == "Redirects") return &o.m_nRedirects;
  if (name == "Connections") return &o.m_nConnections;
  if (name == "ConnectionsPerHost") return &o.m_nConnectionsPerHost;
  if (name == "TextCacheMB") return &o.m_nTextCacheMB;
  return nullptr;
}

// Takes these four spellings only, so "True" is refused. A refused text leaves value as it was,
// which the loader relies on to keep a default.
bool ParseFlag(const std::string& text, bool& value) {
  if (text == "true" || text == "1") {
    value = true;
  } else if (text == "false" || text == "0") {
    value = false;
  } else {
    return false;
  }
  return true;
}

bool ParseNumber(const std::string& text, int& value) {
  // from_chars stops at the first character that is no digit, so the end is compared too: "12x" is
  // refused, though value is 12 by then. Callers therefore parse into a local variable. A number
  // too large for int comes back as an error in ec.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

void BKSurveyOptions::SetModern() {
  m_bHttps = true;
  // Raises but never lowers: 1 becomes 5, 12 stays 12.
  m_nRedirects = std::max(m_nRedirects, BK_MODERN_REDIRECTS);
  m_bGetFallback = true;
  m_bChangeWithoutDate = true;
  m_bCompareText = true;
  m_bRetryAfter = true;
}

BKSurveyOptions BKSurveySettings::Effective() const {
  BKSurveyOptions o = m_options;
  if (m_bModern) o.SetModern();
  return o;
}

BKSurveySettings BKLoadSurveySettings(const std::string& settingsFile) {
  BKSurveySettings s;
  for (const SurveyKey& key : kKeys) {
    std::string text;
    if (!BKGetProfileString(settingsFile, BK_SURVEY_SECTION, key.m_szName, text)) continue;
    switch (key.m_kind) {
      case KeyKind::flag: ParseFlag(text, *Flag(s, key.m_szName)); break;
      case KeyKind::number: {
        int value = 0;
        // For Redirects, "50" is stored as 20 and "0" as 1, while "abc" leaves the default.
        if (ParseNumber(text, value)) {
          *Number(s, key.m_szName) = std::clamp(value, key.m_nLowest, key.m_nHighest);
        }
        break;
      }
      case KeyKind::text:
        // One edited by hand into something unsafe is passed over.
        if (!text.empty() && WireSafe(text)) s.m_options.m_strUserAgent = text;
        break;
    }
  }
  return s;
}

bool BKSaveSurveySettings(const std::string& settingsFile, const BKSurveySettings& settings) {
  for (const SurveyKey& key : kKeys) {
    std::string value;
    // Writes the settings as held, not Effective(), so what Modern switches on is not saved as if
    // it had been chosen key by key.
    BKGetSurveySetting(settings, key.m_szName, value);
    if (!BKWriteProfileString(settingsFile, BK_SURVEY_SECTION, key.m_szName, value)) return false;
  }
  return true;
}

BKSurveyOptions BKLoadSurveyOptions(const std::string& settingsFile) {
  return BKLoadSurveySettings(settingsFile).Effective();
}

std::vector<std::string> BKSurveyKeyNames() {
  std::vector<std::string> names;
  for (const SurveyKey& key : kKeys) names.emplace_back(key.m_szName);
  return names;
}

bool BKGetSurveySetting(const BKSurveySettings& settings, const std::string& key,
                        std::string& value) {
  const SurveyKey* found = FindKey(key);
  if (!found) return false;
  switch (found->m_kind) {
    case KeyKind::flag: value = *Flag(settings, found->m_szName) ? "true" : "false"; break;
    case KeyKind::number: value = std::to_string(*Number(settings, found->m_szName)); break;
    case KeyKind::text: value = settings.m_options.m_strUserAgent; break;
  }
  return true;
}

bool BKSetSurveySetting(BKSurveySettings& settings, const std::string& key,
                        const std::string& value, std::string& error) {
  const SurveyKey* found = FindKey(key);
  if (!found) {
    error = "no setting named '" + key + "'";
    return false;
  }
  const std::string name = found->m_szName;
  switch (found->m_kind) {
    case KeyKind::flag:
      if (!ParseFlag(value, *Flag(settings, name))) {
        error = name + " is true or false, not '" + value + "'";
        return false;
      }
      return true;
    case KeyKind::number: {
      int number = 0;
      // Out of range is an error here, not clamped: "100" for Connections leaves the old value,
      // where the loader would make it 64.
      if (!ParseNumber(value, number) || number < found->m_nLowest || number > found->m_nHighest) {
        error = name + " is a number from " + std::to_string(found->m_nLowest) + " to " +
                std::to_string(found->m_nHighest) + ", not '" + value + "'";
        return false;
      }
      *Number(settings, name) = number;
      return true;
    }
    case KeyKind::text:
      if (!WireSafe(value)) {
        error = name + " must not contain control characters such as line breaks or tabs";
        return false;
      }
      settings.m_options.m_strUserAgent = value.empty() ? BKSurveyOptions{}.m_strUserAgent : value;
      return true;
  }
  return false;
}
