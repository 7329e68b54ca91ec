/*
 * Turns an icon number into a bitmap bundle, a bitmap, an icon bundle or an image list. Each goes
 * through LoadBundle, which builds the SVG's path and answers a missing file with a line on stderr
 * and an empty bundle. BKIconBitmap puts a blank in its place, so the two functions built on it
 * need no check of their own.
 */
#include "gui/widgets/icons.h"

#include <cstdio>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include "app/paths.h"

namespace {

wxString ResDir() {
  static const wxString dir = wxString::FromUTF8(BKFindResourceDir(BKExecutableDir()));
  return dir;
}

wxBitmapBundle LoadBundle(int nIcon, int nDefaultSize) {
  wxString path = wxString::Format(L"%s/icon%d.svg", ResDir(), nIcon);
  if (!wxFileName::FileExists(path)) {
    std::fprintf(stderr, "veldrin: icon file missing: %s\n", path.utf8_str().data());
    return wxBitmapBundle();
  }
  return wxBitmapBundle::FromSVGFile(path, wxSize(nDefaultSize, nDefaultSize));
}

}  // namespace

wxBitmapBundle BKIconBundle(int nIcon) { return LoadBundle(nIcon, 32); }

wxBitmap BKIconBitmap(int nIcon, int nSize) {
  // Drawn at its default size, the bitmap has the scale factor 1 that image
  // lists expect (at any other size they would take it for several images).
  wxBitmapBundle bundle = LoadBundle(nIcon, nSize);
  if (bundle.IsOk()) {
    wxBitmap bmp = bundle.GetBitmap(wxSize(nSize, nSize));
    if (bmp.IsOk()) return bmp;
  }
  // Reached for a missing file and also for an SVG that yields no bitmap. InitAlpha leaves the
  // pixels opaque, hence the loop.
  wxImage blank(nSize, nSize);
  blank.InitAlpha();
  for (int y = 0; y < nSize; ++y)
    for (int x = 0; x < nSize; ++x) blank.SetAlpha(x, y, 0);
  return wxBitmap(blank);
}

wxIconBundle BKAppIcons() {
  wxIconBundle icons;
  for (int nSize : {16, 24, 32, 48, 64, 128}) {
    wxIcon icon;
    // 128 is the icon number here, not a size; only nSize varies.
    icon.CopyFromBitmap(BKIconBitmap(128, nSize));
    icons.AddIcon(icon);
  }
  return icons;
}

wxImageList* BKMakeImageList(std::initializer_list<int> icons, int nSize) {
  auto* pList = new wxImageList(nSize, nSize, true, static_cast<int>(icons.size()));
  for (int nIcon : icons) pList->Add(BKIconBitmap(nIcon, nSize));
  return pList;
}
