#pragma once
// The folder and file choosers of the two imports. The file chooser is a
// native GTK dialog, which passes by the modal-dialog hooks, so tests replace
// these functions and no native chooser ever opens in a test run.

#include <functional>
#include <string>

#include <wx/string.h>

class wxWindow;

// The chosen folder's full path, or empty after a cancel. `message` is the
// instruction shown with it, `initialDir` the folder selected at the start
// (empty: the home folder).
using BKFolderChooserFn = std::function<std::string(wxWindow* parent, const std::string& message,
                                                    const std::string& initialDir)>;
// The chosen file's full path, or empty after a cancel; `proposal` is the path
// filled in at the start (empty: none).
using BKFileChooserFn = std::function<std::string(wxWindow* parent, const std::string& proposal)>;

// Chooses the folder of an Internet Explorer favourites import.
BKFolderChooserFn& BKFavoritesFolderChooser();
// The bookmark-file chooser's filter: "label|patterns|label|patterns...".
wxString BKBookmarkFileFilter();
// Chooses the bookmark file of a Netscape import.
BKFileChooserFn& BKBookmarkFileChooser();
