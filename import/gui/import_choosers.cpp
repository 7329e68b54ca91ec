/*
 * Asks the user for a folder or a file in a modal wx dialog, reached through a replaceable
 * function; the caller gets a UTF-8 path, or an empty string on cancel.
 */
#include "import/gui/import_choosers.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

namespace {

std::string ChooseFolder(wxWindow* parent, const std::string& message, const std::string& initialDir) {
  wxDirDialog dlg(parent, wxString::FromUTF8(message), wxString::FromUTF8(initialDir),
                  wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dlg.ShowModal() != wxID_OK) return "";
  return dlg.GetPath().utf8_string();
}

std::string ChooseFile(wxWindow* parent, const std::string& proposal) {
  // Split for the dialog: "/home/a/bookmark.htm" starts it in /home/a with bookmark.htm filled in;
  // an empty proposal sets neither.
  wxFileName proposed(wxString::FromUTF8(proposal));
  // The last pair of the filter ends without a '|': wx would read a trailing
  // one as an empty fourth choice.
  wxFileDialog dlg(parent, L"開く", proposed.GetPath(), proposed.GetFullName(),
                   L"HTM FILE(*.htm)|*.htm|HTML FILE (*.HTML)|*.HTML|ALL (*.*)|*.*",
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  dlg.SetFilterIndex(0);
  if (dlg.ShowModal() != wxID_OK) return "";
  return dlg.GetPath().utf8_string();
}

}  // namespace

// Returns a reference to the one static chooser, so assigning to the result replaces the dialog
// for later calls.
BKFolderChooserFn& BKFavoritesFolderChooser() {
  static BKFolderChooserFn chooser = ChooseFolder;
  return chooser;
}

BKFileChooserFn& BKBookmarkFileChooser() {
  static BKFileChooserFn chooser = ChooseFile;
  return chooser;
}
