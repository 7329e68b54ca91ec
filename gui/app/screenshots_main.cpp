// veldrin_screenshots: the program's own start-up (single instance, paths,
// main window), then every window saved as a PNG. Built with the window, never
// shipped: scripts/screenshots runs it under a virtual display.
// Usage: veldrin_screenshots HOME OUTPUT_DIR [XVFB_SCREEN_FILE]

#include <cstdio>
#include <string>
#include <utility>

#include <wx/init.h>

#include "gui/app/bkapp.h"
#include "gui/app/main_frame.h"
#include "gui/app/screenshots.h"

namespace {

class CScreenshotApp : public CBKApp {
 public:
  CScreenshotApp(std::string home, wxString dir, std::string framebuffer)
      : CBKApp(std::move(home)),
        m_strDir(std::move(dir)),
        m_strFramebuffer(std::move(framebuffer)) {}

  bool OnInit() override {
    if (!CBKApp::OnInit()) return false;
    auto* frame = dynamic_cast<CMainFrame*>(GetTopWindow());
    if (!frame) return false;
    BKStartScreenshots(frame, m_strDir, m_strFramebuffer);
    return true;
  }

 private:
  wxString m_strDir;
  std::string m_strFramebuffer;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: veldrin_screenshots HOME OUTPUT_DIR [XVFB_SCREEN_FILE]\n");
    return 2;
  }
  wxApp::SetInstance(
      new CScreenshotApp(argv[1], wxString::FromUTF8(argv[2]), argc == 4 ? argv[3] : ""));
  // Our arguments are not the toolkit's.
  int wxArgc = 1;
  int status = wxEntry(wxArgc, argv);
  return status == -1 ? 1 : status;
}
