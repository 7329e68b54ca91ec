// Which encoding a bookmark file is in. Today's browsers export UTF-8 and say
// so in a META tag; files of the old Japanese browsers are CP932.

#include <string>
#include <string_view>

#include "import/netscape_importer.h"
#include "store/ascii_case.h"
#include "store/encoding.h"

namespace {

// The header before the first list: a URL further down that happens to hold
// "charset=utf-8" must not decide for the whole file.
std::string_view Header(std::string_view bytes) {
  return bytes.substr(0, BKFindNoCase(bytes, "<dl"));
}

}  // namespace

std::string BKNetscapeImporter::DecodeBookmarkText(std::string_view bytes) {
  if (bytes.substr(0, BK_UTF8_BOM.size()) == BK_UTF8_BOM) {
    return BKSanitizeUTF8(bytes.substr(BK_UTF8_BOM.size()));
  }
  if (BKFindNoCase(Header(bytes), "charset=utf-8") != std::string_view::npos) {
    return BKSanitizeUTF8(bytes);
  }
  if (BKIsValidUTF8(bytes)) return std::string(bytes);
  return BKDecodeCP932(bytes);
}
