#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/globals.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// A given program directory keeps its settings beside its Data folder; the
// program's own directory leaves them in the user's config folder.
TEST(SettingsTest, BesideTheGivenHomeElseUnderTheConfigHome) {
  BKTempHome home;  // builds the paths with the home given
  const std::string canonical = fs::canonical(home.Dir()).string();
  EXPECT_EQ(BKSettingsPath(), canonical + "/Veldrin.conf");
  {
    BKScopedEnv env("VELDRIN_HOME", canonical + "/env");
    ASSERT_TRUE(g_paths.Build());
    EXPECT_EQ(BKSettingsPath(), canonical + "/env/Veldrin.conf");
  }
  BKScopedEnv noEnv("VELDRIN_HOME", nullptr);
  ASSERT_TRUE(g_paths.Build());
  EXPECT_EQ(BKSettingsPath(), home.Dir() + "/config/Veldrin/Veldrin.conf");
  ASSERT_TRUE(BKWriteProfileString("Settings", "LastSearch", "x"));
  EXPECT_TRUE(fs::exists(home.Dir() + "/config/Veldrin/Veldrin.conf"));
  EXPECT_FALSE(fs::exists(canonical + "/Veldrin.conf"));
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
  home.MakeDir("Veldrin.conf/x");  // a folder where the file should be
  EXPECT_FALSE(BKWriteProfileString("Settings", "LastSearch", "x"));
}

}  // namespace
