#include "app/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/settings.h"
#include "support/message_recorder.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

class PathsTest : public ::testing::Test {
 protected:
  std::string Base() const { return fs::canonical(m_home.Dir()).string(); }

  BKTempHome m_home;
  BKMessageRecorder m_messages;
  BKScopedEnv m_noEnvHome{"VELDRIN_HOME", nullptr};
};

TEST_F(PathsTest, ComposesFromTheHomeDirectory) {
  BKPaths paths;
  std::string app = Base() + "/prog";  // missing: created
  ASSERT_TRUE(paths.Build(app + "/"));
  EXPECT_EQ(paths.m_szAppDir, app + "/");
  EXPECT_EQ(paths.m_szDataDir, app + "/Data");
  EXPECT_EQ(paths.m_szLogPath, app + "/Data/Log.txt");
  EXPECT_EQ(paths.m_szBookMarkDir, app + "/Data/BookMark");
  EXPECT_EQ(paths.m_szSettingsPath, app + "/Veldrin.conf");
  EXPECT_TRUE(paths.m_bHomeGiven);
  EXPECT_TRUE(fs::is_directory(app));
  EXPECT_TRUE(m_messages.Entries().empty());
}

TEST_F(PathsTest, HomeArgumentBeforeEnvironment) {
  BKScopedEnv env("VELDRIN_HOME", Base() + "/fromenv");
  BKPaths paths;
  ASSERT_TRUE(paths.Build());
  EXPECT_EQ(paths.m_szAppDir, Base() + "/fromenv/");
  ASSERT_TRUE(paths.Build(Base() + "/fromarg"));
  EXPECT_EQ(paths.m_szAppDir, Base() + "/fromarg/");
}

TEST_F(PathsTest, RelativeHomeBecomesAbsolute) {
  fs::path cwd = fs::current_path();
  fs::current_path(Base());
  BKPaths paths;
  bool ok = paths.Build("rel/./x");
  fs::current_path(cwd);
  ASSERT_TRUE(ok);
  EXPECT_EQ(paths.m_szAppDir, Base() + "/rel/x/");
}

TEST_F(PathsTest, WithoutHomeUsesTheExecutableFolder) {
  BKPaths paths;
  ASSERT_TRUE(paths.Build());
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  // Running as a user who may write there, the program keeps its data beside itself.
  if (access(fs::path(exe).parent_path().c_str(), W_OK) == 0) {
    EXPECT_EQ(paths.m_szAppDir, fs::path(exe).parent_path().string() + "/");
  }
  EXPECT_EQ(paths.m_szAppDir.back(), '/');
  EXPECT_FALSE(paths.m_bHomeGiven);
  EXPECT_EQ(paths.m_szSettingsPath, BKUserSettingsPath());
}

TEST_F(PathsTest, OverLongPathsAreRefused) {
  // APP of 246 bytes gives Data/BookMark at 259 bytes, the most that fits.
  auto homeOfLength = [&](size_t length) {
    std::string dir = Base();
    while (dir.size() + 1 < length) {
      size_t part = std::min<size_t>(100, length - 1 - dir.size() - 1);
      dir += "/" + std::string(std::max<size_t>(part, 1), 'd');
    }
    return dir;
  };
  std::string fits = homeOfLength(246), tooLong = homeOfLength(247);
  ASSERT_EQ(fits.size() + 1, 246u);
  ASSERT_EQ(tooLong.size() + 1, 247u);

  BKPaths paths;
  ASSERT_TRUE(paths.Build(fits));
  EXPECT_EQ(paths.m_szBookMarkDir.size(), 259u);
  EXPECT_TRUE(m_messages.Entries().empty());

  BKPaths refused;
  EXPECT_FALSE(refused.Build(tooLong));
  EXPECT_EQ(m_messages.Texts(), Texts{"ﾌﾟﾛｸﾞﾗﾑのﾃﾞｨﾚｸﾄﾘのﾊﾟｽが長すぎます\n" + tooLong + "/"});
  EXPECT_TRUE(refused.m_szBookMarkDir.empty());
}

TEST_F(PathsTest, MakeDir) {
  std::string base = Base();
  m_home.WriteFile("plain", "x");
  m_home.MakeDir("there");
  struct Case {
    std::string path;
    bool existOk;
    bool result;
    Texts messages;
  };
  const Case cases[] = {
      {base + "/new", false, true, {}},
      {base + "/there", true, true, {}},
      {base + "/there", false, false, {base + "/there\nは既に存在します"}},
      {base + "/plain", true, true, {}},  // a file of that name counts as existing
      {base + "/missing/child", true, false, {"ﾊﾟｽ名が無効です"}},
      {base + "/plain/child", true, false, {"ﾊﾟｽ名が無効です"}},
  };
  for (const Case& c : cases) {
    m_messages.Clear();
    EXPECT_EQ(BKMakeDir(c.path, c.existOk), c.result) << c.path;
    EXPECT_EQ(m_messages.Texts(), c.messages) << c.path;
  }
  EXPECT_TRUE(fs::is_directory(base + "/new"));
}

TEST_F(PathsTest, CreateDirs) {
  BKPaths fresh;
  ASSERT_TRUE(fresh.Build(Base() + "/fresh"));
  EXPECT_TRUE(fresh.CreateDirs());
  EXPECT_TRUE(fresh.CreateDirs());  // already there: fine
  EXPECT_TRUE(fs::is_directory(Base() + "/fresh/Data/BookMark"));
  EXPECT_TRUE(m_messages.Entries().empty());

  m_home.WriteFile("blocked/Data", "not a folder");
  BKPaths blocked;
  ASSERT_TRUE(blocked.Build(Base() + "/blocked"));
  EXPECT_FALSE(blocked.CreateDirs());
  EXPECT_EQ(m_messages.Texts(), (Texts{"ﾊﾟｽ名が無効です", "ｱﾌﾟﾘｹｰｼｮﾝを続行できません"}));
}

TEST_F(PathsTest, LoadLastSearch) {
  BKPaths paths = m_home.Paths();
  paths.m_strLastSearch = "stale";
  paths.LoadLastSearch();
  EXPECT_EQ(paths.m_strLastSearch, "");
  ASSERT_TRUE(BKWriteProfileString(paths.m_szSettingsPath, "Settings", "LastSearch",
                                   "2000/05/01 21:03:09"));
  paths.LoadLastSearch();
  EXPECT_EQ(paths.m_strLastSearch, "2000/05/01 21:03:09");
}

// Start-up as both front ends do it: the paths of the home, its folders made,
// LastSearch read from its own settings file; nothing when a folder cannot be made.
TEST_F(PathsTest, StartUpBuildsCreatesAndReadsLastSearch) {
  m_home.WriteFile("fresh/Veldrin.conf", "[Settings]\nLastSearch=2000/05/01 21:03:09\n");
  const std::optional<BKPaths> paths = BKStartUp(Base() + "/fresh");
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->m_szSettingsPath, Base() + "/fresh/Veldrin.conf");
  EXPECT_EQ(paths->m_strLastSearch, "2000/05/01 21:03:09");
  EXPECT_TRUE(fs::is_directory(Base() + "/fresh/Data/BookMark"));
  EXPECT_TRUE(m_messages.Entries().empty());

  m_home.WriteFile("blocked/Data", "not a folder");
  EXPECT_FALSE(BKStartUp(Base() + "/blocked"));
  EXPECT_EQ(m_messages.Texts(), (Texts{"ﾊﾟｽ名が無効です", "ｱﾌﾟﾘｹｰｼｮﾝを続行できません"}));
}

// The pictures are found from the executable alone: beside it in the build
// tree or a portable copy, else where an install put them; never elsewhere.
TEST_F(PathsTest, ResourceDirFollowsTheExecutable) {
  const std::string prefix = Base() + "/prefix";
  const std::string bin = prefix + "/bin/";
  fs::create_directories(bin);
  EXPECT_EQ(BKFindResourceDir(bin), bin + "res");  // nothing there: named for the message
  EXPECT_FALSE(BKIsInstalledCopy(bin));

  // Installed: the collection goes to the user's data folder, even from a prefix the user owns.
  fs::create_directories(prefix + "/share/veldrin/res");
  EXPECT_EQ(BKFindResourceDir(bin), prefix + "/share/veldrin/res");
  EXPECT_TRUE(BKIsInstalledCopy(bin));

  fs::create_directories(bin + "res");  // a portable copy beside it
  EXPECT_EQ(BKFindResourceDir(bin), bin + "res");
  EXPECT_FALSE(BKIsInstalledCopy(bin));
}

}  // namespace
