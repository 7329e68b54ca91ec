#pragma once
// The window's import commands (Tools menu): each asks for a new folder below
// the selected one and brings another program's bookmarks into it, with a
// progress window over the owner. One file each: favorites_command.cpp,
// netscape_command.cpp, browser_command.cpp.

#include <string>

#include "import/browser_bookmarks.h"

// What a stopped bookmark-file import made, and the terminal command that
// writes the rest into the same folder (destinationRel), leaving what is there.
std::string BKImportStoppedMessage(const std::string& file, const std::string& destinationRel,
                                   int links);

class BKFolderTarget;
class CBKDoc;
class wxWindow;

class CImportCommands {
 public:
  // owner: the window the dialogs and the progress window stand on; every
  // argument outlives the commands.
  CImportCommands(wxWindow* owner, CBKDoc& doc, BKFolderTarget& folders)
      : m_pOwner(owner), m_doc(doc), m_folders(folders) {}

  // Internet Explorer favourites: a chosen folder copied as it is.
  void ImportFavorites();
  // A Netscape-format bookmark file.
  void ImportNetscape();
  // A browser's own bookmarks (Firefox, the Chromium family), read before the
  // new folder is asked for.
  void ImportBrowser(BKBrowser browser);

 private:
  wxWindow* m_pOwner;
  CBKDoc& m_doc;
  BKFolderTarget& m_folders;
};
