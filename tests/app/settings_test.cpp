/*
 * Checks where the settings file is placed and how single entries are read from it and written to
 * it. BKPaths and BKTempHome supply the path, which BKWriteProfileString and BKGetProfileString
 * then take together with a section and a key. Tests seed a file with a write and read it back
 * through an output string, which holds the entry only if the read returned true. The last test
 * puts a link or a FIFO at the path and expects both calls to refuse it.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/paths.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// A given program directory keeps its settings beside its Data folder; the
// program's own directory leaves them in the user's config folder.
TEST(SettingsTest, BesideTheGivenHomeElseUnderTheConfigHome) {
  BKTempHome home;  // builds the paths with the home given
  // The strings are compared as they are, so the expected path is in resolved form: where the
  // temporary folder is reached through a link, home.Dir() could spell the same place differently.
  const std::string canonical = fs::canonical(home.Dir()).string();
  EXPECT_EQ(home.SettingsFile(), canonical + "/Veldrin.conf");
  {
    BKScopedEnv env("VELDRIN_HOME", canonical + "/env");
    BKPaths paths;
    ASSERT_TRUE(paths.Build());
    EXPECT_EQ(paths.m_szSettingsPath, canonical + "/env/Veldrin.conf");
  }
  BKScopedEnv noEnv("VELDRIN_HOME", nullptr);
  BKPaths paths;
  ASSERT_TRUE(paths.Build());
  EXPECT_EQ(paths.m_szSettingsPath, home.Dir() + "/config/Veldrin/Veldrin.conf");
  EXPECT_EQ(paths.m_szSettingsPath, BKUserSettingsPath());
  ASSERT_TRUE(BKWriteProfileString(paths.m_szSettingsPath, "Settings", "LastSearch", "x"));
  EXPECT_TRUE(fs::exists(home.Dir() + "/config/Veldrin/Veldrin.conf"));
  EXPECT_FALSE(fs::exists(canonical + "/Veldrin.conf"));
}

TEST(SettingsTest, AbsentFileOrEntryGivesFalse) {
  BKTempHome home;
  const std::string& file = home.SettingsFile();
  // A marker value: the last check finds it unchanged, so a failed read must leave the output
  // string alone.
  std::string value = "untouched";
  EXPECT_FALSE(BKGetProfileString(file, "Settings", "LastSearch", value));
  ASSERT_TRUE(BKWriteProfileString(file, "Settings", "Other", "x"));
  EXPECT_FALSE(BKGetProfileString(file, "Settings", "LastSearch", value));
  // Other exists by now, but under Settings: the key has to be looked up within its section.
  EXPECT_FALSE(BKGetProfileString(file, "Elsewhere", "Other", value));
  EXPECT_EQ(value, "untouched");
}

TEST(SettingsTest, WriteCreatesTheFileAndKeepsOtherEntries) {
  BKTempHome home;
  const std::string& file = home.SettingsFile();
  ASSERT_TRUE(BKWriteProfileString(file, "Settings", "LastSearch", "2000/05/01 21:03:09"));
  // Several of these characters have a meaning in such files, yet the value must come back
  // unchanged. The literal ends in a backslash and an n, two characters and no line break.
  ASSERT_TRUE(BKWriteProfileString(file, "Settings", "Other", "前回 ; # = [x]\\n"));
  ASSERT_TRUE(BKWriteProfileString(file, "Settings", "LastSearch", "2001/01/02 03:04:05"));
  EXPECT_TRUE(fs::exists(file));

  std::string value;
  ASSERT_TRUE(BKGetProfileString(file, "Settings", "LastSearch", value));
  EXPECT_EQ(value, "2001/01/02 03:04:05");
  ASSERT_TRUE(BKGetProfileString(file, "Settings", "Other", value));
  EXPECT_EQ(value, "前回 ; # = [x]\\n");
}

// Two files are two stores: what one process writes to its own does not show
// in another's.
TEST(SettingsTest, EachFileIsItsOwnStore) {
  BKTempHome home;
  const std::string other = home.Dir() + "/other/Veldrin.conf";
  ASSERT_TRUE(BKWriteProfileString(home.SettingsFile(), "Settings", "LastSearch", "a"));
  ASSERT_TRUE(BKWriteProfileString(other, "Settings", "LastSearch", "b"));
  std::string value;
  ASSERT_TRUE(BKGetProfileString(home.SettingsFile(), "Settings", "LastSearch", value));
  EXPECT_EQ(value, "a");
  ASSERT_TRUE(BKGetProfileString(other, "Settings", "LastSearch", value));
  EXPECT_EQ(value, "b");
}

TEST(SettingsTest, UnwritableLocationFails) {
  BKTempHome home;
  home.MakeDir("Veldrin.conf/x");  // a folder where the file should be
  EXPECT_FALSE(BKWriteProfileString(home.SettingsFile(), "Settings", "LastSearch", "x"));
}

}  // namespace

namespace {

// The program names its settings file itself: a link there is not followed
// (a file outside keeps its content) and a FIFO never blocks.
TEST(SettingsTest, OnlyARegularFileIsReadOrWritten) {
  BKTempHome home;
  const std::string settings = home.SettingsFile();
  home.WriteFile("outside.conf", "[Settings]\nUserAgent=outside\n");
  const std::string linkedFrom = home.Dir() + "/outside.conf";
  const struct {
    const char* name;
    bool (*make)(const std::string& settings, const std::string& outside);
  } rows[] = {
      {"link", [](const std::string& at,
                  const std::string& to) { return symlink(to.c_str(), at.c_str()) == 0; }},
      {"fifo",
       [](const std::string& at, const std::string&) { return mkfifo(at.c_str(), 0600) == 0; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Removes the link or FIFO itself, not the file a link points to, so outside.conf lasts into
    // the next row. With the path still taken, mkfifo would fail.
    fs::remove(settings);
    ASSERT_TRUE(row.make(settings, linkedFrom));
    std::string value;
    // Opening a FIFO for reading normally waits for a writer, so a mistake here can show as a test
    // that hangs.
    EXPECT_FALSE(BKGetProfileString(settings, "Settings", "UserAgent", value));
    EXPECT_FALSE(BKWriteProfileString(settings, "Settings", "UserAgent", "new"));
    EXPECT_EQ(home.ReadFile("outside.conf"), "[Settings]\nUserAgent=outside\n");
  }
  fs::remove(settings);
}

}  // namespace
