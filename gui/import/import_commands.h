#pragma once
// The window's import commands (Tools menu): each asks for a new folder below
// the selected one and brings another program's bookmarks into it, with a
// progress window over the owner. One file each: favorites_command.cpp,
// netscape_command.cpp, browser_command.cpp.

#include <string>
#include <utility>

#include "import/browser_bookmarks.h"

class BKFolderTarget;
class CBKDoc;
class wxWindow;

class CImportCommands {
 public:
  // owner: the window the dialogs and the progress window stand on; every
  // argument outlives the commands. home: the program directory the window
  // was given (--home, VELDRIN_HOME), empty when it found its own; the
  // terminal commands the imports propose name it. recordDir: where a
  // bookmark-file import keeps its progress (BKImportRecordDir), so that the
  // proposed --resume starts where it stopped; empty keeps none.
  CImportCommands(wxWindow* owner, CBKDoc& doc, BKFolderTarget& folders, std::string home = "",
                  std::string recordDir = "")
      : m_pOwner(owner),
        m_doc(doc),
        m_folders(folders),
        m_strHome(std::move(home)),
        m_strRecordDir(std::move(recordDir)) {}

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
  std::string m_strHome;
  std::string m_strRecordDir;
};
