#pragma once
// Turns a Netscape-format bookmark file (every browser still exports one) into
// folders and items below a destination folder of the store.

#include <string>
#include <vector>

class CBKDoc;

struct BKImportEntry {
  std::string title;
  int parent = 0;
  std::string url;
};

class BKNetscapeImporter {
 public:
  enum class LineKind { Heading, Link, Rule, ListOpen, ListClose, Other };

  // destination: relative path of the destination folder ("BookMark\...").
  BKNetscapeImporter(std::string destination, CBKDoc& document);

  // True when the whole file was read.
  bool Import(const std::string& path);

  // Location of the user's bookmark file in the usual places; false when none.
  static bool FindBookmarkFile(std::string& path);

  static LineKind ClassifyBookmarkLine(std::string& line);

 private:
  std::vector<BKImportEntry> entries;
  std::string destination;
  CBKDoc& document;
  int current = 0;
};
