// The window program: what `veldrin` without a command runs (exec), with the
// arguments it was given. Only --home can be among them; veldrin has read and
// checked the command line already.
#include <wx/init.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "gui/app/bkapp.h"

namespace {

// The directory of --home DIR or --home=DIR (empty when absent); false for
// anything else.
bool ReadHome(int argc, char** argv, std::string& home) {
  constexpr std::string_view kHome = "--home";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == kHome && i + 1 < argc) {
      home = argv[++i];
    } else if (arg.starts_with(kHome) && arg.size() > kHome.size() && arg[kHome.size()] == '=') {
      home = arg.substr(kHome.size() + 1);
    } else {
      std::fprintf(stderr, "usage: %s [--home DIR] (the window of veldrin)\n", argv[0]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  if (!ReadHome(argc, argv, home)) return 2;
  wxApp::SetInstance(new CBKApp(home));
  // The toolkit gets the program's name only. From veldrin that is the name
  // veldrin was started by, which the desktop knows the window by.
  int wxArgc = argc > 0 ? 1 : 0;
  const int status = wxEntry(wxArgc, argv);
  return status == -1 ? CBKApp::StartStatus() : status;
}
