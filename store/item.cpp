#include "store/item.h"

#include "store/ascii_case.h"
#include "store/encoding.h"
#include "store/file_error.h"
#include "store/text_file.h"

namespace {

constexpr const char* kSection = "[InternetShortcut]";

struct BKKey {
  BKLineKind kind;
  const char* text;
};

// Tested in this order when reading.
constexpr BKKey kKeys[] = {
    {BKL_URL, "URL="},
    {BKL_LAST_UPDATE, "LAST_UPDATE="},
    {BKL_SEARCH_TAISYO, "SEARCH_TAISYO="},
    {BKL_COMMENT, "COMMENT="},
    {BKL_SEARCHED_STATUS, "SEARCHED_STATUS="},
};

const char* KeyText(BKLineKind kind) {
  for (const BKKey& key : kKeys) {
    if (key.kind == kind) return key.text;
  }
  return nullptr;
}

std::string TitleFromPath(const std::string& fullPath) {
  size_t slash = fullPath.rfind('/');
  std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  constexpr std::string_view ext = ".url";
  if (BKEndsWithNoCase(name, ext)) name.resize(name.size() - ext.size());
  return name;
}

}  // namespace

bool BKItem::Read(const std::string& fullPath) {
  std::string bytes;
  BKFileError error;
  bool openFailed = false;
  if (!BKReadWholeFile(fullPath, bytes, error, &openFailed)) {
    if (openFailed) {
      BKShowOpenError(error);
    } else {
      m_strTitle = TitleFromPath(fullPath);
      BKShowIoError(error);
    }
    return false;
  }
  m_strTitle = TitleFromPath(fullPath);

  bool found = false;
  for (std::string& line : BKSplitLines(BKDecodeFileText(bytes))) {
    switch (ClassifyLine(line)) {
      case BKL_SECTION:
        found = true;
        break;
      case BKL_URL:
        m_strURL = line;
        break;
      case BKL_LAST_UPDATE: {
        BKDateTime parsed;
        if (ParseStoredTime(line, parsed)) m_stLastUpdate = parsed;
        break;
      }
      case BKL_SEARCH_TAISYO:
        if (line == "0") m_bSearchTaisyo = 0;
        break;
      case BKL_COMMENT:
        m_strComment = line;
        break;
      case BKL_SEARCHED_STATUS:
        m_strSearchedStatus = line;
        break;
      case BKL_OTHER:
        break;
    }
  }
  return found;
}

bool BKItem::Write(const std::string& fullPath) const {
  BKItemFileText file;
  std::string lastUpdate;
  FormatStoredTime(m_stLastUpdate, lastUpdate);
  if (!WriteHeader(file) || !WriteEntry(file, m_strURL, BKL_URL) ||
      !WriteEntry(file, lastUpdate, BKL_LAST_UPDATE) ||
      !WriteEntry(file, m_strComment, BKL_COMMENT) ||
      !WriteEntry(file, m_strSearchedStatus, BKL_SEARCHED_STATUS) ||
      !WriteEntry(file, m_bSearchTaisyo ? "1" : "0", BKL_SEARCH_TAISYO)) {
    return false;
  }

  BKFileError error;
  bool openFailed = false;
  const std::string bytes = BKEncodeFileText(BKJoinLinesCRLF(file.m_vecLines));
  if (!BKReplaceFileAtomic(fullPath, bytes, error, &openFailed)) {
    if (openFailed) BKShowOpenError(error);
    else BKShowIoError(error);
    return false;
  }
  return true;
}

BKLineKind BKItem::ClassifyLine(std::string& line) {
  if (BKStartsWithNoCase(line, kSection)) return BKL_SECTION;
  for (const BKKey& key : kKeys) {
    std::string_view text = key.text;
    if (BKStartsWithNoCase(line, text)) {
      line.erase(0, text.size());
      return key.kind;
    }
  }
  return BKL_OTHER;
}

bool BKItem::WriteHeader(BKItemFileText& file) {
  file.m_vecLines.emplace_back(kSection);
  return true;
}

bool BKItem::WriteEntry(BKItemFileText& file, const std::string& value, BKLineKind kind) {
  const char* key = KeyText(kind);
  if (!key) return false;
  std::string line = key;
  // A line break inside a value would start a line of its own on reading and
  // could pass for another key.
  for (char c : value) line += (c == '\r' || c == '\n') ? ' ' : c;
  file.m_vecLines.push_back(std::move(line));
  return true;
}
