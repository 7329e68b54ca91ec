#pragma once
// What changed on a bookmarked page between the last two texts the survey
// kept of it, as the window shows it, and where the window asks for it. The
// frame supplies the source; until one is given no item has a kept change.

#include <functional>
#include <string>
#include <vector>

struct BKItem;

struct BKPageChange {
  std::string m_strUrl;                   // the page, as the button opens it
  std::vector<std::string> m_vecRemoved;  // lines taken out, in page order
  std::vector<std::string> m_vecAdded;    // lines put in, in page order
};

struct BKPageChangeSource {
  // Cheap: whether a change of the item (listed in folder) is kept; asked
  // whenever the menus are shown.
  std::function<bool(const std::string& folder, const BKItem& item)> m_hasChange;
  // Reads the kept change; false when there is none after all.
  std::function<bool(const std::string& folder, const BKItem& item, BKPageChange& change)>
      m_readChange;
};
