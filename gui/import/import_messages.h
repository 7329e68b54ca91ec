#pragma once
// What the window's imports say when they end: a stop by ｷｬﾝｾﾙ (how much was
// kept, and for a bookmark file the command that finishes it), a failure, and
// what a favourites copy left out.

#include <string>

#include "import/netscape_importer.h"

// A stopped bookmark-file import: what it made, and the terminal command that
// writes the rest into the same folder (destinationRel), leaving what is
// there. home: the program directory the window was started with (--home or
// VELDRIN_HOME), empty when it found its own.
std::string BKImportStoppedMessage(const std::string& file, const std::string& destinationRel,
                                   int links, const std::string& home = "");
// A stopped browser import: what it made (it is not resumed).
std::string BKImportKeptMessage(int links);
// An import that did not write all it read, with the links refused as too large.
std::string BKImportFailedMessage(const BKImportCounts& counts);

// The favourites copy's closing message, empty when there is nothing to say (a
// whole copy that left nothing out): stopped by ｷｬﾝｾﾙ with the links copied,
// failed, and the entries left out.
std::string BKFavoritesCopyMessage(bool copied, bool stopped, int links, int skipped);
