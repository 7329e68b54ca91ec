/*
 * Does nothing when called; the frame and directory are ignored.
 */
#include "app/gui/screenshots.h"

#include "app/gui/main_frame.h"

void BKStartScreenshots(CMainFrame*, const wxString&) {}
