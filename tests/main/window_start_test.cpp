// `veldrin` without a command becomes the window program (exec): found beside
// it (the build tree, a portable copy) or in the library folder of an
// installed copy, and given the arguments as they came. A copy of the built
// veldrin runs here with a recorder in the window program's place.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

namespace fs = std::filesystem;

#ifdef VELDRIN_WINDOW_NAME

// A copy of the built veldrin in HOME/bin: it looks for the window program
// from its own folder.
std::string CopyVeldrin(const BKTempHome& home) {
  home.MakeDir("bin");
  const std::string copy = home.Dir() + "/bin/veldrin";
  fs::copy_file(VELDRIN_EXE, copy);
  return copy;
}

// Stands in for the window program: writes its arguments, one a line, beside
// itself, and ends with status 7.
void PlantRecorder(const BKTempHome& home, const std::string& relative) {
  home.WriteFile(relative,
                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"${0%/*}/args\"\n"
                 "exit 7\n");
  fs::permissions(home.Dir() + "/" + relative, fs::perms::owner_all);
}

TEST(WindowStart, VeldrinBecomesTheWindowProgramWithItsArguments) {
  const std::string installed = "bin/" VELDRIN_WINDOW_FROM_BIN "/" VELDRIN_WINDOW_NAME;
  struct Case {
    std::string window;
    std::vector<std::string> args;
  } cases[] = {
      {"bin/" VELDRIN_WINDOW_NAME, {}},
      {"bin/" VELDRIN_WINDOW_NAME, {"--home", "/a b"}},
      {installed, {"--home=/c"}},
  };
  for (const Case& c : cases) {
    BKTempHome home;
    const std::string veldrin = CopyVeldrin(home);
    PlantRecorder(home, c.window);
    BKRunResult run = BKVeldrinProcess(home, c.args, {}, veldrin).Wait();
    EXPECT_EQ(run.status, 7) << c.window << "\n" << run.err;  // the window program's own
    std::string expected;
    for (const std::string& a : c.args) expected += a + "\n";
    EXPECT_EQ(home.ReadFile(fs::path(c.window).parent_path() / "args"), expected) << c.window;
  }
}

// No window program, or one that cannot run: veldrin says which and fails.
TEST(WindowStart, WithoutAWindowProgramVeldrinSaysSoAndFails) {
  const std::string installed = "bin/" VELDRIN_WINDOW_FROM_BIN "/" VELDRIN_WINDOW_NAME;
  struct Case {
    bool plant;
    std::string why;
  } cases[] = {{false, "No such file or directory"}, {true, "Permission denied"}};
  for (const Case& c : cases) {
    BKTempHome home;
    const std::string veldrin = CopyVeldrin(home);
    if (c.plant) home.WriteFile(installed, "not a program\n");  // no execute permission
    BKRunResult run = BKVeldrinProcess(home, {}, {}, veldrin).Wait();
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    const std::string path = fs::path(home.Dir() + "/" + installed).lexically_normal();
    EXPECT_EQ(run.err,
              "veldrin: the window program could not be started: " + path + ": " + c.why + "\n");
  }
}

// The window program reads nothing but --home; anything else is a usage error
// before the toolkit starts.
TEST(WindowStart, TheWindowProgramRefusesOtherArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"folders"}, {"--home"}, {"--homes=/x"}, {"--home", "/x", "-v"}}) {
    BKTempHome home;
    BKRunResult run = BKVeldrinProcess(home, args, {}, VELDRIN_WINDOW_EXE).Wait();
    EXPECT_EQ(run.status, 2) << args.front();
    EXPECT_NE(run.err.find("usage: "), std::string::npos) << run.err;
  }
}

#else

TEST(WindowStart, ABuildWithoutTheWindowSaysSo) {
  BKTempHome home;
  BKRunResult run = BKVeldrinProcess(home, {"--home", home.Dir()}).Wait();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldrin: this build has no window; see veldrin --help\n");
}

#endif

}  // namespace
