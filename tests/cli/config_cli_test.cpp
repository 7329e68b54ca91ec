/*
 * Runs the config command in a child process: without arguments it lists the settings, with a key
 * it prints one value, with a key and a value it stores it. Each call is a new process, so a value
 * read back has come through Veldrin.conf in the shared temporary home.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

class ConfigCliTest : public ::testing::Test {
 protected:
  BKRunResult Config(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", m_home.Dir(), "config"});
    return BKVeldrinProcess(m_home, args).Wait();
  }
  BKTempHome m_home;
};

TEST_F(ConfigCliTest, ListsReadsAndWritesTheSurveyKeys) {
  BKRunResult list = Config({});
  EXPECT_EQ(list.status, 0);
  // Compared whole, so a new key, another order or another default has to be entered here too.
  EXPECT_EQ(list.out,
            "Modern=false\nHttps=false\nRedirects=1\nGetFallback=false\nChangeWithoutDate=false\n"
            "CompareText=false\nRetryAfter=false\nKeepText=false\nConnections=8\n"
            "ConnectionsPerHost=2\nTextCacheMB=200\nUserAgent=Veldrin\n");

  // The key is matched without regard to case but stored under its listed spelling, as the check
  // for Modern=true shows.
  EXPECT_EQ(Config({"modern", "true"}).status, 0);
  EXPECT_EQ(Config({"UserAgent", "Veldrin (test)"}).status, 0);
  EXPECT_EQ(Config({"Modern"}).out, "true\n");
  const std::string file = m_home.ReadFile("Veldrin.conf");
  EXPECT_NE(file.find("[Survey]"), std::string::npos);
  EXPECT_NE(file.find("Modern=true"), std::string::npos);
  EXPECT_NE(file.find("UserAgent=Veldrin (test)"), std::string::npos);
}

TEST_F(ConfigCliTest, WrongKeyOrValueIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Reading an unknown key adds a hint to the message, writing one does not. The 0 lies just below
  // the allowed range.
  const Case cases[] = {
      {{"Colour"}, "veldrin: no setting named 'Colour' (see veldrin config)\n"},
      {{"Colour", "red"}, "veldrin: no setting named 'Colour'\n"},
      {{"Redirects", "0"}, "veldrin: Redirects is a number from 1 to 20, not '0'\n"},
      {{"Https", "on"}, "veldrin: Https is true or false, not 'on'\n"},
      {{"Https", "true", "extra"}, "veldrin: config takes a key and a value at most\n"},
  };
  for (const Case& c : cases) {
    BKRunResult run = Config(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Config({"Https"}).out, "false\n");  // nothing was written
}

}  // namespace
