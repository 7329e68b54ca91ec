#include "gui/import/import_choosers.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "gui/import/favorites_folder_dlg.h"

namespace {

std::string ChooseFolder(wxWindow* parent, const std::string& message,
                         const std::string& initialDir) {
  CFavoritesFolderDlg dlg(parent, message, initialDir);
  if (dlg.ShowModal() != wxID_OK) return "";
  return dlg.GetPath();
}

std::string ChooseFile(wxWindow* parent, const std::string& proposal) {
  wxFileName proposed(wxString::FromUTF8(proposal));
  wxFileDialog dlg(parent, L"開く", proposed.GetPath(), proposed.GetFullName(),
                   BKBookmarkFileFilter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  dlg.SetFilterIndex(0);
  if (dlg.ShowModal() != wxID_OK) return "";
  return dlg.GetPath().utf8_string();
}

}  // namespace

wxString BKBookmarkFileFilter() {
  // GTK matches patterns by case and a browser's export ends in ".html": each
  // filter takes every spelling of both endings, as the file systems the labels
  // come from did. The last pair ends without a '|': wx would read a trailing
  // one as an empty fourth choice.
  return L"HTM FILE(*.htm)|*.htm;*.HTM;*.html;*.HTML|"
         L"HTML FILE (*.HTML)|*.htm;*.HTM;*.html;*.HTML|"
         L"ALL (*.*)|*";
}

BKFolderChooserFn& BKFavoritesFolderChooser() {
  static BKFolderChooserFn chooser = ChooseFolder;
  return chooser;
}

BKFileChooserFn& BKBookmarkFileChooser() {
  static BKFileChooserFn chooser = ChooseFile;
  return chooser;
}
