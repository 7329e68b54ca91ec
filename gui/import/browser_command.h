#pragma once
// Tools ▸ import of a browser's own bookmarks (Firefox, the Chromium family).

#include "import/browser_bookmarks.h"

class wxMenu;
class wxWindow;

// Reads the bookmarks of the browser's profile, then asks for the new folder
// below the selected one and lands them there as a bookmark file would.
// window: the main frame the menu belongs to.
void BKImportBrowserBookmarks(wxWindow* window, BKBrowser browser);

// The Tools menu handles the two commands itself.
void BKBindBrowserImports(wxMenu* tools);
