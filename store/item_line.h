#pragma once
// The lines of an item file: their kinds, and the text a writer gathers. The
// syntax itself (keys, the section line) is BKItem::ClassifyLine, WriteHeader
// and WriteEntry (store/item.h, defined in item_line.cpp).

#include <string>
#include <vector>

enum BKLineKind {
  BKL_SECTION = 0,
  BKL_URL = 2,
  BKL_LAST_UPDATE = 3,
  BKL_SEARCH_TAISYO = 4,
  BKL_COMMENT = 5,
  BKL_SEARCHED_STATUS = 6,
  BKL_OTHER = 7,
  // What a survey compares when a page gives no Last-Modified; written after
  // the six known lines, and only once a survey has found one.
  BKL_VALIDATOR_ETAG = 8,
  BKL_VALIDATOR_HASH = 9,
  // The fingerprint of the page's visible text, with its normalisation's version.
  BKL_VALIDATOR_TEXT = 10,
};

// Accumulates the lines of an item file before it goes to disk in one piece.
struct BKItemFileText {
  std::vector<std::string> m_vecLines;  // UTF-8, without line ends
};
