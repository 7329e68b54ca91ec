#pragma once
// Bookmarks read straight from a browser's own store: Firefox's places.sqlite
// and the Bookmarks file of the Chromium family (Chromium, Chrome, Edge,
// Brave, Vivaldi). Each top-level folder of the browser (toolbar, menu,
// other...) that holds anything becomes a folder of the tree.

#include <string>
#include <vector>

#include "import/bookmark_tree.h"

enum class BKBrowser { firefox, chromium };

// The profile folders where the browser keeps them, most likely first: for
// Firefox the default profile of each profiles.ini (the installed copy's
// default before the one marked Default=1), for the Chromium family the
// Default profile of each browser; the usual installation (for Firefox
// ~/.mozilla, then $XDG_CONFIG_HOME/mozilla), then snap, then flatpak. Only
// folders that hold the bookmark store are listed. home: the user's home
// folder; configHome: $XDG_CONFIG_HOME (empty: home/.config).
std::vector<std::string> BKFindBrowserProfiles(BKBrowser browser, const std::string& home,
                                               const std::string& configHome);

// The same with $HOME and $XDG_CONFIG_HOME.
std::vector<std::string> BKFindBrowserProfiles(BKBrowser browser);

// Reads the bookmarks of the profile folder into root's children. False with
// the reason in why (no store there, a store that cannot be read). Firefox
// writes its database while it runs: one consistent state of it is copied
// privately, read, and removed again.
bool BKReadBrowserBookmarks(BKBrowser browser, const std::string& profileDir, BKBookmarkNode& root,
                            std::string& why);
// The two readers behind it.
bool BKReadFirefoxBookmarks(const std::string& profileDir, BKBookmarkNode& root, std::string& why);
bool BKReadChromiumBookmarks(const std::string& profileDir, BKBookmarkNode& root, std::string& why);

// The store's file name in a profile folder: "places.sqlite" or "Bookmarks".
const char* BKBrowserStoreName(BKBrowser browser);
