// The window's entry point in veldrin-gui.so, which main() loads only when
// the window is wanted.
#include "gui/app/gui_main.h"

extern "C" __attribute__((visibility("default"))) int VeldrinRunGui(int argc, char** argv,
                                                                    const char* home) {
  return BKRunGui(argc, argv, home);
}
