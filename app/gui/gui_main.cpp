#include "app/gui/gui_main.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/init.h>

#include "app/gui/bkapp.h"

namespace {
// The terminal front end reads --home only for its commands; the window reads
// it here and keeps it from the toolkit's own option parsing.
std::string TakeHome(std::vector<char*>& args) {
  std::string home;
  if (const char* env = std::getenv("VELDRIN_HOME")) home = env;
  for (size_t i = 1; i < args.size();) {
    std::string a = args[i];
    if (a == "--home" && i + 1 < args.size()) {
      home = args[i + 1];
      args.erase(args.begin() + i, args.begin() + i + 2);
    } else if (a.rfind("--home=", 0) == 0) {
      home = a.substr(7);
      args.erase(args.begin() + i);
    } else {
      ++i;
    }
  }
  return home;
}

}  // namespace

int BKRunGui(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string home = TakeHome(args);
  args.push_back(nullptr);
  int n = static_cast<int>(args.size()) - 1;

  wxApp::SetInstance(new CBKApp(home));
  int status = wxEntry(n, args.data());
  return status == -1 ? CBKApp::StartStatus() : status;
}
