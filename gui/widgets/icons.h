#pragma once
// The program's icons, small SVG files named icon<number>.svg in the folder
// BKFindResourceDir finds from the executable:
// 128 application, 200 closed folder, 201 open folder, 202 root (globe with
// two computers), 300 plain item, 301 updated item, 302 item with an error.

#include <initializer_list>

#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

class wxImageList;

// The icon as a bundle; an invalid bundle when its file is missing.
wxBitmapBundle BKIconBundle(int nIcon);

// A bitmap of nSize × nSize pixels; transparent when the file is missing, so
// that image indices stay in place.
wxBitmap BKIconBitmap(int nIcon, int nSize);

// The application icon in the usual sizes, for the frame.
wxIconBundle BKAppIcons();

// An image list of nSize × nSize with the icons in the given order; the
// caller owns it (wxTreeCtrl::AssignImageList takes it over).
wxImageList* BKMakeImageList(std::initializer_list<int> icons, int nSize);
