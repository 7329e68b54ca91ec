#include "survey/survey_options.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

TEST(SurveyOptionsTest, KeysAreSetFromTextOrRefusedWithTheReason) {
  struct Case {
    const char* key;
    const char* value;
    bool ok;
    const char* stored;  // what the key reads back as, or the error
  };
  const Case cases[] = {
      {"Https", "true", true, "true"},
      {"https", "1", true, "true"},  // any letter case of the name
      {"GetFallback", "0", true, "false"},
      {"RetryAfter", "yes", false, "RetryAfter is true or false, not 'yes'"},
      {"Redirects", "20", true, "20"},
      {"Redirects", "21", false, "Redirects is a number from 1 to 20, not '21'"},
      {"Connections", "4x", false, "Connections is a number from 1 to 64, not '4x'"},
      {"ConnectionsPerHost", "", false, "ConnectionsPerHost is a number from 1 to 16, not ''"},
      {"UserAgent", "Veldrin/2 (+mail)", true, "Veldrin/2 (+mail)"},
      {"UserAgent", "", true, "Veldrin"},
      {"UserAgent", "Mozilla\r\nX-Injected: 1", false,
       "UserAgent must not contain control characters such as line breaks or tabs"},
      {"UserAgent", "a\tb", false,
       "UserAgent must not contain control characters such as line breaks or tabs"},
      {"Colour", "red", false, "no setting named 'Colour'"},
  };
  for (const Case& c : cases) {
    BKSurveySettings settings;
    std::string error, value;
    EXPECT_EQ(BKSetSurveySetting(settings, c.key, c.value, error), c.ok) << c.key << c.value;
    if (c.ok) {
      EXPECT_TRUE(BKGetSurveySetting(settings, c.key, value));
      EXPECT_EQ(value, c.stored) << c.key;
    } else {
      EXPECT_EQ(error, c.stored);
    }
  }
}

TEST(SurveyOptionsTest, SavedSettingsLoadBackAndTheSwitchAppliesOnTop) {
  BKTempHome home;
  EXPECT_EQ(BKLoadSurveyOptions(home.SettingsFile()).m_nRedirects, 1);  // nothing stored: the classic survey
  EXPECT_FALSE(BKLoadSurveyOptions(home.SettingsFile()).m_bHttps);
  EXPECT_FALSE(BKLoadSurveyOptions(home.SettingsFile()).m_bCompareText);

  BKSurveySettings settings;
  settings.m_bModern = true;
  settings.m_options.m_nRedirects = 9;
  settings.m_options.m_nConnections = 3;
  settings.m_options.m_strUserAgent = "Agent X";
  ASSERT_TRUE(BKSaveSurveySettings(home.SettingsFile(), settings));

  const BKSurveySettings loaded = BKLoadSurveySettings(home.SettingsFile());
  EXPECT_TRUE(loaded.m_bModern);
  EXPECT_FALSE(loaded.m_options.m_bHttps);  // the single key keeps its own value
  const BKSurveyOptions o = BKLoadSurveyOptions(home.SettingsFile());
  EXPECT_TRUE(o.m_bHttps && o.m_bGetFallback && o.m_bChangeWithoutDate && o.m_bCompareText &&
              o.m_bRetryAfter);
  EXPECT_FALSE(o.m_bKeepText);  // a GET for every dated change: only when asked for
  EXPECT_EQ(o.m_nTextCacheMB, 200);
  EXPECT_EQ(o.m_nRedirects, 9);  // more than the switch's 5 was asked for
  EXPECT_EQ(o.m_nConnections, 3);
  EXPECT_EQ(o.m_strUserAgent, "Agent X");

  // A value out of range or not a number in the file: clamped, or the default.
  // An agent with a line break (a header of its own on the wire): the default.
  home.WriteFile("Veldrin.conf",
                 "[Survey]\nRedirects=99\nConnections=many\nHttps=maybe\n"
                 "UserAgent=Mozilla\\r\\nX-Injected: 1\n");
  const BKSurveyOptions odd = BKLoadSurveyOptions(home.SettingsFile());
  EXPECT_EQ(odd.m_nRedirects, 20);
  EXPECT_EQ(odd.m_nConnections, 8);
  EXPECT_FALSE(odd.m_bHttps);
  EXPECT_EQ(odd.m_strUserAgent, "Veldrin");
}

}  // namespace
