// The entry point, above both front ends: the terminal front end reads the
// command line, and the window starts when it asks for it and is built in.
#include "cli/cli.h"

#ifdef VELDRIN_HAVE_GUI
#include "app/gui/gui_main.h"
#endif

#include <cstdio>

int main(int argc, char** argv) {
  BKGuiStart gui;
  int status = BKCliMain(argc, argv, &gui);
  if (!gui.m_bWanted) return status;
#ifdef VELDRIN_HAVE_GUI
  return BKRunGui(argc, argv, gui.m_strHome);
#else
  std::fprintf(stderr, "veldrin: this build has no window; see veldrin --help\n");
  return 2;
#endif
}
