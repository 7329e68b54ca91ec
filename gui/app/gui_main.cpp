#include "gui/app/gui_main.h"

#include <string>
#include <vector>

#include <wx/init.h>

#include "gui/app/bkapp.h"

int BKRunGui(int argc, char** argv, const std::string& home) {
  // The command line held nothing but --home (read by the terminal front end),
  // so the toolkit gets the program's name only.
  std::vector<char*> args{argc > 0 ? argv[0] : nullptr, nullptr};
  int n = argc > 0 ? 1 : 0;

  wxApp::SetInstance(new CBKApp(home));
  int status = wxEntry(n, args.data());
  return status == -1 ? CBKApp::StartStatus() : status;
}
