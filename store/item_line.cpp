// BKItem's line syntax: the section line and the keys, in the order a reader
// tests them. Below the item file model, which classifies and writes its lines
// with it.
#include <string>
#include <string_view>
#include <utility>

#include "store/ascii_case.h"
#include "store/item.h"

namespace {

constexpr const char* kSection = "[InternetShortcut]";

struct Key {
  BKLineKind kind;
  const char* text;
};

// Tested in this order when reading.
constexpr Key kKeys[] = {
    {BKL_URL, "URL="},
    {BKL_LAST_UPDATE, "LAST_UPDATE="},
    {BKL_SEARCH_TAISYO, "SEARCH_TAISYO="},
    {BKL_COMMENT, "COMMENT="},
    {BKL_SEARCHED_STATUS, "SEARCHED_STATUS="},
    {BKL_VALIDATOR_ETAG, "VALIDATOR_ETAG="},
    {BKL_VALIDATOR_HASH, "VALIDATOR_HASH="},
    {BKL_VALIDATOR_TEXT, "VALIDATOR_TEXT="},
};

const char* KeyText(BKLineKind kind) {
  for (const Key& key : kKeys) {
    if (key.kind == kind) return key.text;
  }
  return nullptr;
}

}  // namespace

BKLineKind BKItem::ClassifyLine(std::string& line) {
  if (BKStartsWithNoCase(line, kSection)) return BKL_SECTION;
  for (const Key& key : kKeys) {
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
