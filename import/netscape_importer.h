#pragma once
// Turns a Netscape-format bookmark file (every browser still exports one) into
// folders and items below a destination folder of the store.

#include <string>
#include <string_view>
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

  // Kind of one line of the file. The line loses its leading spaces and "<DT>";
  // a link line also loses its HREF token, so that it starts with the URL. A
  // leading "<HR>" with an entry after it gives that entry's kind.
  static LineKind ClassifyBookmarkLine(std::string& line);

  // The file's bytes as UTF-8: UTF-8 when it says so or is valid UTF-8, else CP932.
  static std::string DecodeBookmarkText(std::string_view bytes);

 private:
  static size_t TrimLeadingSpaces(std::string_view line, size_t pos);
  static size_t StripItemPrefix(std::string_view line, size_t pos);

  void OpenList();
  void CloseList();
  bool AddFolderEntry(const std::string& line);
  bool CreateLastFolder();
  void AddLinkEntry(std::string rest);
  static void SkipAttribute(std::string& rest, std::string_view name);
  static std::string ReadLinkTitle(const std::string& rest);
  void WriteLastItem();
  static std::string MakeFileName(const std::string& title);
  // Prefixes path with the titles of the enclosing folders; false when one of
  // them is not a single folder name or path grows beyond maxBytes.
  bool BuildEntryPath(const BKImportEntry& entry, std::string& path,
                      size_t maxBytes = std::string::npos) const;
  static bool IsSingleFolderName(const std::string& title);

  std::vector<BKImportEntry> entries;
  std::string destination;
  CBKDoc& document;
  int current = 0;
};
