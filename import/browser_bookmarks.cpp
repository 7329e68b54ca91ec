/*
 * Routes a profile folder to the reader for its browser's store.
 */
#include "import/browser_bookmarks.h"

bool BKReadBrowserBookmarks(BKBrowser browser, const std::string& profileDir, BKBookmarkNode& root,
                            std::string& why) {
  // Any value but firefox, a later enumerator included, takes the Chromium reader.
  return browser == BKBrowser::firefox ? BKReadFirefoxBookmarks(profileDir, root, why)
                                       : BKReadChromiumBookmarks(profileDir, root, why);
}
