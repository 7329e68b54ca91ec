// The entry point: the terminal front end reads the command line, and when it
// asks for the window, the process becomes the window program (exec), which
// carries the toolkit that no terminal command loads.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/paths.h"
#include "cli/cli.h"

namespace {

#ifdef VELDRIN_HAVE_GUI
// The window program: beside veldrin in the build tree (and a portable copy),
// in the library folder of an installed copy. Empty when veldrin cannot tell
// its own folder: a bare name would be looked up in the working directory.
std::string WindowProgram() {
  const std::string dir = BKExecutableDir();
  if (dir.empty()) return {};
  const std::string beside = dir + VELDRIN_WINDOW_NAME;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return std::filesystem::path(dir + VELDRIN_WINDOW_FROM_BIN "/" VELDRIN_WINDOW_NAME)
      .lexically_normal();
}

// Returns only when the window program could not be started. It gets the
// arguments as they came (it reads --home itself), argv[0] included, so the
// window keeps the program's name towards the desktop.
int RunWindow(char** argv) {
  const std::string program = WindowProgram();
  if (program.empty()) {
    std::fprintf(stderr, "veldrin: the window program could not be found\n");
    return 1;
  }
  std::fflush(nullptr);
  execv(program.c_str(), argv);
  std::fprintf(stderr, "veldrin: the window program could not be started: %s: %s\n",
               program.c_str(), std::strerror(errno));
  return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  BKGuiStart gui;
  const int status = BKCliMain(argc, argv, &gui);
  if (!gui.m_bWanted) return status;
#ifdef VELDRIN_HAVE_GUI
  return RunWindow(argv);
#else
  std::fprintf(stderr, "veldrin: this build has no window; see veldrin --help\n");
  return 2;
#endif
}
