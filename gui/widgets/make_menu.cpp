/*
 * Builds a wxMenu by appending the table's entries in order.
 */
#include "gui/widgets/make_menu.h"

#include <wx/menu.h>

wxMenu* BKMakeMenu(std::initializer_list<BKMenuEntry> entries) {
  auto* menu = new wxMenu;
  for (const BKMenuEntry& e : entries) menu->Append(e.m_nId, e.m_szText);
  return menu;
}
