#pragma once
// The folder chooser of the favourites import: the instruction above a tree of
// the file system's folders, opened at the proposed folder.

#include <string>

#include <wx/dialog.h>

class wxGenericDirCtrl;

class CFavoritesFolderDlg : public wxDialog {
 public:
  // message may hold a line break; an empty initialDir opens at the home folder.
  CFavoritesFolderDlg(wxWindow* pParent, const std::string& message, const std::string& initialDir);

  // The selected folder's full path, empty when none is selected.
  std::string GetPath() const;

 private:
  void UpdateOk();

  wxGenericDirCtrl* m_pFolders = nullptr;
};
