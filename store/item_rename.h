#pragma once
// Giving an item a new title, which means a new file name. The new file is
// written before the old one goes, and a title that is not a valid name or
// belongs to another item of the folder is refused, so no item file is lost.

#include <string>

#include "store/doc.h"

enum class BKRenameResult {
  renamed,    // the item lives under the new title; the old file is gone
  oldKept,    // written under the new title, but the old file could not be removed (message shown)
  unchanged,  // the titles are the same: nothing done
  invalidName,  // empty, or holds a character of BKInvalidNameChars
  taken,        // another item file of the folder has that title (letter case not counting)
  unreadable,   // the old item could not be read (the store showed why)
  writeFailed,  // the new file could not be written (message shown); the old one is untouched
};

// Moves the item folderRel\oldTitle to folderRel\newTitle with all its content.
// A change of letter case only is the same item and goes ahead.
BKRenameResult BKRenameItem(const CBKDoc& doc, const std::string& folderRel,
                            const std::string& oldTitle, const std::string& newTitle);

// True when an item file of the folder other than oldTitle's own file carries
// newTitle, letter case not counting (ASCII).
bool BKItemTitleTaken(const CBKDoc& doc, const std::string& folderRel, const std::string& newTitle,
                      const std::string& oldTitle);

// Removes folderRel\oldTitle once folderRel\newTitle has been written in its
// place. Where both names reach the same file (a case-insensitive file system
// and titles differing only in case) nothing is removed. True when the old
// file is gone or was the new one.
bool BKRemoveReplacedItem(const CBKDoc& doc, const std::string& folderRel,
                          const std::string& oldTitle, const std::string& newTitle);
