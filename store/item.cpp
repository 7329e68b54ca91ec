#include "store/item.h"

#include "store/ascii_case.h"
#include "store/file_error.h"
#include "store/file_update.h"
#include "store/item_file.h"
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
    {BKL_VALIDATOR_ETAG, "VALIDATOR_ETAG="},
    {BKL_VALIDATOR_HASH, "VALIDATOR_HASH="},
};

const char* KeyText(BKLineKind kind) {
  for (const BKKey& key : kKeys) {
    if (key.kind == kind) return key.text;
  }
  return nullptr;
}

}  // namespace

std::string BKItemTitleFromPath(const std::string& fullPath) {
  size_t slash = fullPath.rfind('/');
  std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  constexpr std::string_view ext = ".url";
  if (BKEndsWithNoCase(name, ext)) name.resize(name.size() - ext.size());
  return name;
}

bool BKReadItemFile(const std::string& fullPath, std::string& bytes, bool* openFailed) {
  BKFileError error;
  bool bOpenFailed = false;
  const bool ok = BKReadWholeFile(fullPath, bytes, error, &bOpenFailed, kBKItemMaxBytes);
  if (openFailed) *openFailed = bOpenFailed;
  if (ok) return true;
  if (bOpenFailed)
    BKShowOpenError(error);
  else
    BKShowIoError(error);
  return false;
}

bool BKWriteItemFile(const std::string& fullPath, const std::string& content, BKWriteBatch* batch) {
  BKUpdateOptions options;
  options.m_bCreate = true;
  BKFileError error;
  // A copy: a batch may ask again at its commit.
  const BKFileEdit edit = [content](bool exists, std::string& bytes) {
    if (exists && bytes == content) return BKEditAnswer::keep;
    bytes = content;
    return BKEditAnswer::write;
  };
  switch (BKUpdateFile(fullPath, edit, options, error, batch)) {
    case BKUpdateStatus::written:
    case BKUpdateStatus::kept: return true;
    case BKUpdateStatus::openFailed:
    case BKUpdateStatus::missing:  // not when creating
      BKShowOpenError(error);
      return false;
    case BKUpdateStatus::writeFailed: break;
  }
  BKShowIoError(error);
  return false;
}

bool BKItem::Read(const std::string& fullPath) {
  std::string bytes;
  bool openFailed = false;
  const bool ok = BKReadItemFile(fullPath, bytes, &openFailed);
  if (!openFailed) m_strTitle = BKItemTitleFromPath(fullPath);
  return ok && BKItemFile::Parse(bytes).Read(*this);
}

bool BKItem::Write(const std::string& fullPath, BKWriteBatch* batch) const {
  return BKWriteItemFile(fullPath, BKItemFile::NewFileBytes(*this), batch);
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
