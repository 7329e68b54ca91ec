#include "survey/survey_options.h"

#include <algorithm>
#include <charconv>

#include "app/settings.h"

namespace {

bool ReadBool(const char* key, bool fallback) {
  std::string text;
  if (!BKGetProfileString(BK_SURVEY_SECTION, key, text)) return fallback;
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  return fallback;
}

int ReadInt(const char* key, int fallback, int lowest, int highest) {
  std::string text;
  if (!BKGetProfileString(BK_SURVEY_SECTION, key, text)) return fallback;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return fallback;
  return std::clamp(value, lowest, highest);
}

}  // namespace

void BKSurveyOptions::SetModern() {
  m_bHttps = true;
  m_nRedirects = std::max(m_nRedirects, 5);
  m_bGetFallback = true;
  m_bChangeWithoutDate = true;
  m_bRetryAfter = true;
}

BKSurveyOptions BKLoadSurveyOptions() {
  BKSurveyOptions o;
  o.m_nConnections = ReadInt("Connections", o.m_nConnections, 1, 64);
  o.m_nConnectionsPerHost = ReadInt("ConnectionsPerHost", o.m_nConnectionsPerHost, 1, 16);
  o.m_bHttps = ReadBool("Https", o.m_bHttps);
  o.m_nRedirects = ReadInt("Redirects", o.m_nRedirects, 1, 20);
  o.m_bGetFallback = ReadBool("GetFallback", o.m_bGetFallback);
  o.m_bChangeWithoutDate = ReadBool("ChangeWithoutDate", o.m_bChangeWithoutDate);
  o.m_bRetryAfter = ReadBool("RetryAfter", o.m_bRetryAfter);
  std::string agent;
  if (BKGetProfileString(BK_SURVEY_SECTION, "UserAgent", agent) && !agent.empty()) {
    o.m_strUserAgent = agent;
  }
  if (ReadBool("Modern", false)) o.SetModern();
  return o;
}
