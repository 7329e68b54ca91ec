#pragma once
// The list's item commands on the selected items of the current folder: mark
// or unmark survey targets, edit the properties, delete; and a new item. Each reads the files
// again through the store and says what went wrong itself (BKMessageBox); the
// list only brings its rows up to date.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "store/doc.h"
#include "store/item_field.h"

// What a command acts on, as the list reads it from its controls.
struct BKItemSelection {
  bool m_bHasFolder = false;  // false when no folder is current
  std::string m_strFolder;
  std::vector<std::string> m_titles;  // the selected items, in row order
};

enum class BKItemsResult {
  done,          // every item was handled; one that had gone or failed was told
  noneSelected,  // no item selected (message shown)
  noFolder,      // no current folder (message shown)
  refused,       // one title for several items, or a new title refused or not
                 // written: the items after it were left
};

// Told of each item that holds the value now, by its index in the titles.
using BKItemShown = std::function<void(size_t index, BKItemField field, const BKFieldValue& value)>;

// False, with the message, when no folder is current.
bool BKCheckItemFolder(const BKItemSelection& selection);

// The checks an item command starts with: an item selected (else noneMessage),
// then a current folder.
BKItemsResult BKCheckItemSelection(const BKItemSelection& selection,
                                   const std::string& noneMessage);

// Reads the first selected item, as the properties dialog shows it; says so
// when it cannot (the dialog then opens empty all the same).
bool BKReadFirstItem(const CBKDoc& doc, const BKItemSelection& selection, BKItem& item);

// Puts value into the field of every selected item. Each item is read again
// under its lock and only this field changes, so what a survey or another edit
// wrote meanwhile stays. A new title is a new file name (BKRenameItem); the
// selection's title follows it.
BKItemsResult BKChangeItems(const CBKDoc& doc, BKItemSelection& selection, BKItemField field,
                            const BKFieldValue& value, const BKItemShown& shown);

// The properties dialog's edits against the item as it was read: each of
// title, URL and comment that differs goes into every selected item, in that
// order. The first that cannot stops the rest ("ｱｲﾃﾑが変更できません").
BKItemsResult BKApplyItemEdits(const CBKDoc& doc, BKItemSelection& selection, const BKItem& before,
                               const BKItem& edits, const BKItemShown& shown);

// Deletes the selected items' files; one that could not be deleted was told.
BKItemsResult BKDeleteItems(const CBKDoc& doc, const BKItemSelection& selection);

enum class BKNewItemResult {
  created,      // written (and the item it replaces removed)
  invalidName,  // the title holds a character of BKInvalidNameChars (message shown)
  declined,     // the user kept the item of the same title: nothing written
  writeFailed,  // could not be written (messages shown); an item it would replace stays
};

// Writes a new item into folderRel. sameTitle is the title of a listed item
// that the new one would take the place of (letter case not counting), empty
// when none: the user is asked first, and its file goes after the write.
BKNewItemResult BKCreateItem(const CBKDoc& doc, const std::string& folderRel, const BKItem& item,
                             const std::string& sameTitle);
