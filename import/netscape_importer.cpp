// One pass over the file: a folder is made as soon as its heading is read and
// an item written as soon as its link is read. What was made before a failure stays.

#include "import/netscape_importer.h"

#include <string>
#include <utility>

#include "app/paths.h"
#include "store/doc.h"
#include "store/file_error.h"
#include "store/item.h"
#include "store/text_file.h"

namespace {
constexpr std::string_view kAddedTime = "ADD_DATE=\"";
constexpr std::string_view kVisitTime = "LAST_VISIT=\"";
constexpr std::string_view kModifiedTime = "LAST_MODIFIED=\"";
}  // namespace

BKNetscapeImporter::BKNetscapeImporter(std::string destination, CBKDoc& document)
    : destination(std::move(destination)), document(document) {}

bool BKNetscapeImporter::Import(const std::string& path) {
  std::string bytes;
  BKFileError error;
  bool openFailed = false;
  if (!BKReadWholeFile(path, bytes, error, &openFailed)) {
    if (openFailed) BKShowOpenError(error);
    else BKShowIoError(error);
    return false;
  }

  for (std::string& line : BKSplitLines(DecodeBookmarkText(bytes))) {
    switch (ClassifyBookmarkLine(line)) {
      case LineKind::ListOpen:
        OpenList();
        break;
      case LineKind::ListClose:
        CloseList();
        break;
      case LineKind::Heading:
        if (!AddFolderEntry(line) || !CreateLastFolder()) return false;
        break;
      case LineKind::Link:
        AddLinkEntry(std::move(line));
        WriteLastItem();
        break;
      case LineKind::Rule:
      case LineKind::Other:
        break;
    }
  }
  return true;
}

void BKNetscapeImporter::OpenList() { current = static_cast<int>(entries.size()); }

void BKNetscapeImporter::CloseList() {
  // One closing tag too many leaves us in the destination folder.
  if (current > 0) current = entries[current - 1].parent;
}

bool BKNetscapeImporter::AddFolderEntry(const std::string& line) {
  size_t open = line.find('>');
  size_t close = line.find("</H");
  if (open == std::string::npos || close == std::string::npos) return false;
  std::string title = close > open ? line.substr(open + 1, close - open - 1) : std::string();
  entries.push_back({std::move(title), current, {}});
  return true;
}

bool BKNetscapeImporter::CreateLastFolder() {
  const BKImportEntry& entry = entries.back();
  // Each title is one folder inside its parent, so nothing lands outside the
  // destination whatever the file holds.
  if (!IsSingleFolderName(entry.title)) return false;
  std::string path = entry.title;
  if (!BuildEntryPath(entry, path)) return false;
  return document.CreateFolder(destination + "\\" + path, true);
}

void BKNetscapeImporter::AddLinkEntry(std::string rest) {
  std::string url;
  size_t quote = rest.find('"');
  if (quote == std::string::npos) {
    url = std::move(rest);
    rest.clear();
  } else {
    url = rest.substr(0, quote);
    rest.erase(0, quote + 1);
  }
  // The times are not kept; skipping them only decides where the title search begins.
  SkipAttribute(rest, kAddedTime);
  SkipAttribute(rest, kVisitTime);
  SkipAttribute(rest, kModifiedTime);
  entries.push_back({ReadLinkTitle(rest), current, std::move(url)});
}

void BKNetscapeImporter::WriteLastItem() {
  const BKImportEntry& entry = entries.back();
  std::string path = MakeFileName(entry.title);
  // A NUL would cut the file name short at the system call (no ".url").
  if (path.find('\0') != std::string::npos) return;
  // Links nested below links (stray "<DL>" lines) can chain without end; a path
  // already too long for the store needs no further walk.
  if (!BuildEntryPath(entry, path, BK_MAX_PATH)) return;
  BKItem item;
  item.m_strTitle = entry.title;
  item.m_strURL = entry.url;
  document.WriteItem(destination + "\\" + path, item);  // failure shown by the store; go on
}

bool BKNetscapeImporter::BuildEntryPath(const BKImportEntry& entry, std::string& path,
                                        size_t maxBytes) const {
  for (int p = entry.parent; p != 0; p = entries[p - 1].parent) {
    if (path.size() > maxBytes) return false;
    const std::string& title = entries[p - 1].title;
    // Only a link made current by a stray "<DL>" can get here with such a title.
    if (!IsSingleFolderName(title)) return false;
    path = title + "\\" + path;
  }
  return true;
}
