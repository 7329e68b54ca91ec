/*
 * Carries the main window's layout from one run to the next through the settings file. Saving
 * writes the values as they stand; the checks come on restoring, where a missing, malformed or no
 * longer fitting value leaves that part of the window as it was built. Both directions go through
 * Section, which ties them to the same file and section.
 */
#include "gui/app/window_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/splitter.h>

#include "app/settings.h"
#include "gui/views/list_view.h"
#include "gui/views/tree_view.h"

namespace {

// Saving and restoring share these entry names; renaming one loses the value users have already
// saved under it.
constexpr const char* kLeft = "Left";
constexpr const char* kTop = "Top";
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";
constexpr const char* kMaximized = "Maximized";
constexpr const char* kSplitter = "Splitter";
constexpr const char* kColumns = "ColumnWidths";
constexpr const char* kFolder = "Folder";
// A column narrower than this could not be found again to widen it.
constexpr int kMinColumnWidth = 8;

class Section {
 public:
  explicit Section(const std::string& file) : m_strFile(file) {}
  bool Get(const char* entry, std::string& value) const {
    return BKGetProfileString(m_strFile, BK_WINDOW_SECTION, entry, value);
  }
  // The whole text must be a number: "-1200" is taken, "12px" is not. The limits keep the cast to
  // int exact and also turn away the extreme values strtol returns on overflow. On false, value is
  // untouched.
  bool GetInt(const char* entry, int& value) const {
    std::string text;
    if (!Get(entry, text) || text.empty()) return false;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || n < -100000 || n > 100000) return false;
    value = static_cast<int>(n);
    return true;
  }
  void Put(const char* entry, const std::string& value) const {
    BKWriteProfileString(m_strFile, BK_WINDOW_SECTION, entry, value);
  }
  void PutInt(const char* entry, int value) const { Put(entry, std::to_string(value)); }

 private:
  // A reference, not a copy: a Section must not outlive the file name it was given.
  const std::string& m_strFile;
};

// Client areas leave out the desktop's panels, so a frame that fits one is not hidden behind them.
std::vector<wxRect> ScreenAreas() {
  std::vector<wxRect> areas;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    areas.push_back(wxDisplay(i).GetClientArea());
  return areas;
}

// Widths belong to columns by position, so one bad part drops the whole list instead of shifting
// the rest: "120,80" gives 120 and 80, "120,,80" gives nothing.
std::vector<int> ParseWidths(const std::string& text) {
  std::vector<int> widths;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    char* end = nullptr;
    const long n = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || *end != '\0') return {};
    widths.push_back(static_cast<int>(n));
  }
  return widths;
}

// The node of a folder path ("BookMark\News"), found by the node texts; none when gone.
wxTreeItemId FindFolder(const CFriendTreeView& tree, const std::string& path) {
  wxTreeItemId node = tree.GetBookMarkItem();
  std::istringstream in(path);
  std::string name;
  if (!node.IsOk() || !std::getline(in, name, '\\') || tree.GetItemText(node).utf8_string() != name)
    return wxTreeItemId();
  // The first name was matched against the root above; each further one goes a level down.
  while (node.IsOk() && std::getline(in, name, '\\')) {
    wxTreeItemIdValue cookie;
    wxTreeItemId child = tree.GetFirstChild(node, cookie);
    while (child.IsOk() && tree.GetItemText(child).utf8_string() != name)
      child = tree.GetNextChild(node, cookie);
    // Invalid when no child had the name, which ends the loop: a missing folder yields none, not
    // its nearest parent.
    node = child;
  }
  return node;
}

void RestoreFrame(wxFrame& frame, const Section& section) {
  const std::vector<wxRect> screens = ScreenAreas();
  int width = 0, height = 0, left = 0, top = 0;
  // Without a usable size the saved position is not even read.
  if (section.GetInt(kWidth, width) && section.GetInt(kHeight, height)) {
    const wxSize size(width, height);
    const wxSize min = frame.GetMinSize();
    bool fitsSome = false;
    for (const wxRect& screen : screens)
      fitsSome = fitsSome || (width <= screen.width && height <= screen.height);
    // The size is judged before the position. On a single 1280x1024 area, 1600x900 is refused;
    // 1200x800 passes, but with Left 300 it would end at 1500, so it is centred instead.
    if (fitsSome && width >= std::max(min.x, 100) && height >= std::max(min.y, 100)) {
      if (section.GetInt(kLeft, left) && section.GetInt(kTop, top) &&
          BKRectFitsScreens(wxRect(wxPoint(left, top), size), screens)) {
        frame.SetSize(wxRect(wxPoint(left, top), size));
      } else {
        frame.SetSize(size);
        frame.CentreOnScreen();
      }
    }
  }
  // Comes last, so that leaving the maximised state returns to the size set above.
  int maximized = 0;
  if (section.GetInt(kMaximized, maximized) && maximized) frame.Maximize();
}

void RestorePanes(const BKWindowParts& window, const Section& section) {
  wxSplitterWindow* splitter = &window.m_splitter;
  int sash = 0;
  // Both panes must keep their minimum: with a minimum of 50 and a frame 800 wide, 50 to 749 is
  // accepted.
  if (section.GetInt(kSplitter, sash) && sash >= splitter->GetMinimumPaneSize() &&
      sash < window.m_frame.GetSize().x - splitter->GetMinimumPaneSize())
    splitter->SetSashPosition(sash);

  std::string text;
  CFriendListView* list = &window.m_list;
  if (section.Get(kColumns, text)) {
    const std::vector<int> widths = ParseWidths(text);
    const int widest = wxDisplay(0u).GetGeometry().width;
    for (size_t col = 0; col < widths.size() && static_cast<int>(col) < list->GetColumnCount();
         ++col) {
      // An unusable width skips its own column only; the others are still set.
      if (widths[col] >= kMinColumnWidth && widths[col] <= widest)
        list->SetColumnWidth(static_cast<int>(col), widths[col]);
    }
  }
  if (section.Get(kFolder, text) && !text.empty()) {
    CFriendTreeView* tree = &window.m_tree;
    const wxTreeItemId node = FindFolder(*tree, text);
    if (node.IsOk()) {
      tree->SelectItem(node);
      tree->EnsureVisible(node);
    }
  }
}

}  // namespace

// One screen must hold the whole rectangle, so a window straddling two monitors does not fit, nor
// does anything when the list is empty.
bool BKRectFitsScreens(const wxRect& rect, const std::vector<wxRect>& screens) {
  for (const wxRect& screen : screens)
    if (screen.Contains(rect)) return true;
  return false;
}

void BKRestoreWindowState(const BKWindowParts& window, const std::string& settingsFile) {
  const Section section(settingsFile);
  // The frame goes first because the sash is checked against its width.
  RestoreFrame(window.m_frame, section);
  RestorePanes(window, section);
}

void BKSaveWindowState(const BKWindowParts& window, const std::string& settingsFile) {
  const Section section(settingsFile);
  wxFrame& frame = window.m_frame;
  wxSplitterWindow* splitter = &window.m_splitter;
  const bool maximized = frame.IsMaximized();
  section.PutInt(kMaximized, maximized ? 1 : 0);
  // A maximised or minimised window's rectangle is not the one to come back to.
  if (!maximized && !frame.IsIconized()) {
    const wxRect rect = frame.GetRect();
    section.PutInt(kLeft, rect.x);
    section.PutInt(kTop, rect.y);
    section.PutInt(kWidth, rect.width);
    section.PutInt(kHeight, rect.height);
  }
  // Without a split there is no sash to record, and the earlier entry stays.
  if (splitter->IsSplit()) section.PutInt(kSplitter, splitter->GetSashPosition());

  CFriendListView* list = &window.m_list;
  std::string widths;
  // Stops before COL_FOLDER, whose width is not saved. The int{} gives std::min two arguments of
  // one type.
  for (int col = 0; col < std::min(list->GetColumnCount(), int{CFriendListView::COL_FOLDER}); ++col)
    widths += (col ? "," : "") + std::to_string(list->GetColumnWidth(col));
  section.Put(kColumns, widths);

  std::string folder;
  window.m_tree.GetSelectedFolderPath(folder);
  // Written even when empty, which replaces an earlier folder; restoring then selects nothing.
  section.Put(kFolder, folder);
}
