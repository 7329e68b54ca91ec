#pragma once
// Bookmarks read from a browser land in the collection through the
// bookmark-file import itself, so both make the same folders and items under
// the same name rules, with the same messages.

#include <functional>
#include <string>

#include "import/bookmark_tree.h"
#include "import/netscape_importer.h"

class CBKDoc;

// Imports root's children into the existing folder destinationRel. False when
// the bookmarks could not be handed to the importer (message shown), as a
// bookmark file that cannot be read, or when progress stopped the import
// or stop stopped the import (*stopped set, no message); counts tells what
// was made.
bool BKImportBookmarkTree(CBKDoc& doc, const std::string& destinationRel,
                          const BKBookmarkNode& root, BKImportCounts& counts,
                          const BKImportProgressFn& progress = {}, bool* stopped = nullptr,
                          std::function<bool()> stop = {});
