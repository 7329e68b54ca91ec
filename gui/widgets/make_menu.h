#pragma once
// A menu from a table of entries: the menu bar's menus and the panes' pop-ups.

#include <initializer_list>

class wxMenu;

struct BKMenuEntry {
  int m_nId;
  const wchar_t* m_szText;
};

// A new menu with the entries in order; the caller owns it.
wxMenu* BKMakeMenu(std::initializer_list<BKMenuEntry> entries);
