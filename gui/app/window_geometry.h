#pragma once
// The window as the user left it: its size and position, the splitter, the
// list's column widths and the selected folder, kept in the settings file's
// [Window] section. At the next start each is given back only where it still
// fits: a position off every screen, a size larger than the screen, a sash
// beyond the window or a folder that has gone is left at its default.

#include <string>
#include <vector>

#include <wx/gdicmn.h>

class wxFrame;
class wxSplitterWindow;
class CFriendTreeView;
class CFriendListView;

// The parts of the main window that are remembered.
struct BKWindowParts {
  wxFrame& m_frame;
  wxSplitterWindow& m_splitter;
  CFriendTreeView& m_tree;
  CFriendListView& m_list;
};

constexpr const char* BK_WINDOW_SECTION = "Window";

// Whether the frame rectangle lies wholly within one of the screens' work areas.
bool BKRectFitsScreens(const wxRect& rect, const std::vector<wxRect>& screens);

// Reads what was saved and applies what fits; call once the panes are filled,
// before the frame is shown.
void BKRestoreWindowState(const BKWindowParts& window, const std::string& settingsFile);
// Saves the frame's state; a maximised window keeps the size it had before.
void BKSaveWindowState(const BKWindowParts& window, const std::string& settingsFile);
