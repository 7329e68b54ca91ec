// Which encoding a bookmark file is in. Today's browsers export UTF-8 and say
// so in a META tag; files of the old Japanese browsers are CP932.

#include <string>
#include <string_view>

#include "import/bookmark_reader.h"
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

BKBookmarkCoding BKBookmarkCodingOf(std::string_view start, size_t* bomBytes) {
  *bomBytes = 0;
  if (start.substr(0, BK_UTF8_BOM.size()) == BK_UTF8_BOM) {
    *bomBytes = BK_UTF8_BOM.size();
    return BKBookmarkCoding::sanitize;
  }
  if (BKFindNoCase(Header(start), "charset=utf-8") != std::string_view::npos)
    return BKBookmarkCoding::sanitize;
  return BKBookmarkCoding::unknown;
}

std::string BKDecodeBookmarkBytes(std::string_view bytes, BKBookmarkCoding coding) {
  switch (coding) {
    case BKBookmarkCoding::sanitize: return BKSanitizeUTF8(bytes);
    case BKBookmarkCoding::cp932: return BKDecodeCP932(bytes);
    case BKBookmarkCoding::asIs:
    case BKBookmarkCoding::unknown: break;
  }
  return std::string(bytes);
}

std::string BKNetscapeImporter::DecodeBookmarkText(std::string_view bytes) {
  size_t bom = 0;
  BKBookmarkCoding coding = BKBookmarkCodingOf(bytes, &bom);
  if (coding == BKBookmarkCoding::unknown)
    coding = BKIsValidUTF8(bytes) ? BKBookmarkCoding::asIs : BKBookmarkCoding::cp932;
  return BKDecodeBookmarkBytes(bytes.substr(bom), coding);
}
