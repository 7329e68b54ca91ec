#pragma once
// Writes bookmarks as a Netscape-format bookmark file, the one format every
// browser imports: UTF-8, with the characters HTML gives a meaning escaped.

#include <string>

#include "import/bookmark_tree.h"

class CBKDoc;

// The file's text for the children of root (root's own title is not written,
// so that importing the file again gives the same folders, not one more).
std::string BKNetscapeBookmarkText(const BKBookmarkNode& root);

// The folder folderRel of the collection with everything below it: its
// subfolders first, then its items, as the tree and the list show them.
// False, with a message, when a folder cannot be read.
bool BKReadBookmarkTree(const CBKDoc& doc, const std::string& folderRel, BKBookmarkNode& root);

// Writes folderRel as a bookmark file at path (replaced when it exists).
// False, with a message, when the folders cannot be read or the file written.
bool BKExportBookmarks(const CBKDoc& doc, const std::string& folderRel, const std::string& path);
