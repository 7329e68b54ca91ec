#pragma once
// The folder the window's commands work on, as the folder tree offers it to
// the import and survey commands and to the item list: which folder is
// selected, a new folder below it made through its dialog, and the panes shown
// again after work on the disk. The commands need nothing else of the tree.

#include <string>

// What is selected in the tree.
enum class BKSelected {
  nothing,       // no node: nothing is the current folder yet
  updatedPages,  // the updated pages, which are no folder
  folder,        // a folder, whose path ("BookMark\\News") is given
};

class BKFolderTarget {
 public:
  virtual ~BKFolderTarget() = default;

  // The selection; path is set only for a folder.
  virtual BKSelected SelectedFolder(std::string& path) const = 0;
  // Asks for a name (the dialog with caption, proposal filled in) and makes
  // that folder below the selected one (below BookMark when none is), then
  // selects it. True with its path; false after a cancel or a failure, whose
  // messages were shown.
  virtual bool NewFolderWithDialog(const std::string& caption, const std::string& proposal,
                                   std::string& path) = 0;
  // The folders read from disk again (after an import); the selection goes.
  virtual void RefreshFolders() = 0;
  // The list filled again with what the selected node holds (after a survey);
  // false when nothing is selected.
  virtual bool RefreshItems() = 0;
};
