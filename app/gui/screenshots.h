#pragma once
// A hidden mode for the documentation and for checking the look: with
// VELDRIN_SCREENSHOT_DIR set, the program opens each of its windows in turn,
// saves a PNG of each into that directory, and ends.

#include <wx/string.h>

class CMainFrame;

void BKStartScreenshots(CMainFrame* frame, const wxString& dir);
