#pragma once
// Creating and renaming folders, for the tree, the imports and the terminal
// alike. Each says what went wrong itself (BKMessageBox), in the order the
// checks run, and returns what happened so the caller only shows the outcome.

#include <string>

#include "store/doc.h"

enum class BKFolderResult {
  done,         // the folder was created or renamed
  unchanged,    // renamed to the name it has: nothing done
  invalidName,  // holds a character of BKInvalidNameChars (message shown)
  refused,      // too long, or something has that name already (messages shown)
  failed,       // the disk would not (messages shown)
};

// False, with the message, when the name holds a character of BKInvalidNameChars.
bool BKCheckFolderName(const std::string& name);

// False, with the message, for a folder whose name may not change: the root's
// name anchors the store, and a folder called like it would pass for it.
bool BKMayRenameFolder(const std::string& name);

// Whether parentRel\name can be made: the name rule, the path limit and,
// unless existOk, nothing there yet. Nothing is created. done when it can.
BKFolderResult BKCheckNewFolder(const CBKDoc& doc, const std::string& parentRel,
                                const std::string& name, bool existOk);

// Makes the folder parentRel\name. With existOk a folder already there counts
// as made (an import taken up again).
BKFolderResult BKCreateChildFolder(const CBKDoc& doc, const std::string& parentRel,
                                   const std::string& name, bool existOk = false);

// Renames parentRel\oldName to newName. A change of letter case alone is a
// real rename: the file system tells the two names apart.
BKFolderResult BKRenameFolder(const CBKDoc& doc, const std::string& parentRel,
                              const std::string& oldName, const std::string& newName);
