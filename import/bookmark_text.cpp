// Which encoding a bookmark file is in. Today's browsers export UTF-8 and say
// so in a META tag; files of the old Japanese browsers are CP932.

#include <algorithm>
#include <string>
#include <string_view>

#include "import/netscape_importer.h"
#include "store/encoding.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsNoCase(std::string_view text, std::string_view lowerToken) {
  auto it = std::search(text.begin(), text.end(), lowerToken.begin(), lowerToken.end(),
                        [](char a, char b) { return Lower(a) == b; });
  return it != text.end();
}

// The header before the first list: a URL further down that happens to hold
// "charset=utf-8" must not decide for the whole file.
std::string_view Header(std::string_view bytes) {
  auto it = std::search(bytes.begin(), bytes.end(), std::begin("<dl"), std::end("<dl") - 1,
                        [](char a, char b) { return Lower(a) == b; });
  return bytes.substr(0, static_cast<size_t>(it - bytes.begin()));
}

}  // namespace

std::string BKNetscapeImporter::DecodeBookmarkText(std::string_view bytes) {
  if (bytes.substr(0, kBom.size()) == kBom) return BKSanitizeUTF8(bytes.substr(kBom.size()));
  if (ContainsNoCase(Header(bytes), "charset=utf-8")) return BKSanitizeUTF8(bytes);
  if (BKIsValidUTF8(bytes)) return std::string(bytes);
  return BKDecodeCP932(bytes);
}
