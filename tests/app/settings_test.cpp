#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsTest, LivesUnderTheConfigHome) {
  BKTempHome home;
  EXPECT_EQ(BKSettingsPath(), home.Dir() + "/config/Veldrin/Veldrin.conf");
}

TEST(SettingsTest, AbsentFileOrEntryGivesFalse) {
  BKTempHome home;
  std::string value = "untouched";
  EXPECT_FALSE(BKGetProfileString("Settings", "LastSearch", value));
  ASSERT_TRUE(BKWriteProfileString("Settings", "Other", "x"));
  EXPECT_FALSE(BKGetProfileString("Settings", "LastSearch", value));
  EXPECT_FALSE(BKGetProfileString("Elsewhere", "Other", value));
  EXPECT_EQ(value, "untouched");
}

TEST(SettingsTest, WriteCreatesTheFileAndKeepsOtherEntries) {
  BKTempHome home;
  ASSERT_TRUE(BKWriteProfileString("Settings", "LastSearch", "2000/05/01 21:03:09"));
  ASSERT_TRUE(BKWriteProfileString("Settings", "Other", "前回 ; # = [x]\\n"));
  ASSERT_TRUE(BKWriteProfileString("Settings", "LastSearch", "2001/01/02 03:04:05"));
  EXPECT_TRUE(fs::exists(BKSettingsPath()));

  std::string value;
  ASSERT_TRUE(BKGetProfileString("Settings", "LastSearch", value));
  EXPECT_EQ(value, "2001/01/02 03:04:05");
  ASSERT_TRUE(BKGetProfileString("Settings", "Other", value));
  EXPECT_EQ(value, "前回 ; # = [x]\\n");
}

TEST(SettingsTest, UnwritableLocationFails) {
  BKTempHome home;
  home.WriteFile("config", "a file where the folder should be");
  EXPECT_FALSE(BKWriteProfileString("Settings", "LastSearch", "x"));
}

}  // namespace
