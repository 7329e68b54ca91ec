#pragma once
// Pictures for the documentation and for checking the look: opens each of the
// program's windows in turn over the main window, saves a PNG of each into a
// directory, and closes the main window. Used by veldrin_screenshots only.

#include <string>

#include <wx/string.h>

class CMainFrame;

// framebuffer: Xvfb's screen file (-fbdir), read instead of the screen when not empty.
void BKStartScreenshots(CMainFrame* frame, const wxString& dir, const std::string& framebuffer);
