// The entry point, above both front ends: the terminal front end reads the
// command line, and the window starts when it asks for it and is built in.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/cli.h"

namespace {

#ifdef VELDRIN_HAVE_GUI
// The folder of the running program, empty when it cannot be told.
std::string ProgramDir() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

// The window lives in veldrin-gui.so: beside the program in the build tree,
// in the library folder of an installed copy. Loading it brings in the
// toolkit, which no terminal command needs.
int RunWindow(int argc, char** argv, const std::string& home) {
  const std::string dir = ProgramDir();
  std::string module = dir + "/veldrin-gui.so";
  if (access(module.c_str(), F_OK) != 0) module = dir + "/" VELDRIN_GUI_FROM_BIN "/veldrin-gui.so";
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  using RunGui = int (*)(int, char**, const char*);
  auto run = handle ? reinterpret_cast<RunGui>(dlsym(handle, "VeldrinRunGui")) : nullptr;
  if (!run) {
    std::fprintf(stderr, "veldrin: the window could not be loaded: %s\n", dlerror());
    return 1;
  }
  return run(argc, argv, home.c_str());  // the module stays loaded until the end
}
#endif

}  // namespace

int main(int argc, char** argv) {
  BKGuiStart gui;
  int status = BKCliMain(argc, argv, &gui);
  if (!gui.m_bWanted) return status;
#ifdef VELDRIN_HAVE_GUI
  return RunWindow(argc, argv, gui.m_strHome);
#else
  std::fprintf(stderr, "veldrin: this build has no window; see veldrin --help\n");
  return 2;
#endif
}
