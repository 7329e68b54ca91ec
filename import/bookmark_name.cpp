#include "import/bookmark_name.h"

#include <algorithm>

#include "store/doc.h"
#include "store/encoding.h"

std::string BKImportName(std::string_view title) {
  std::string name;
  name.reserve(title.size());
  for (char c : title) {
    if (c == '/') {
      name += "／";
    } else if (c == '\\') {
      name += "＼";
    } else if (c != '\0' &&
               std::string_view(BKInvalidNameChars).find(c) == std::string_view::npos) {
      name += c;
    }
  }
  if (name == ".") return "．";
  if (name == "..") return "．．";
  return name;
}

namespace {

// Linux takes at most 255 bytes for one name.
constexpr size_t kNameMax = 255;

// What a shortened folder leaves for the path below it: a separator and an
// item name of 20 bytes.
constexpr std::string_view kRoomBelowFolder = "\\12345678901234567890.url";

// The longest prefix of name (at a character boundary, the first character at
// least) for which name + suffix + nameTail is at most 255 bytes and
// parentRel\name+suffix+nameTail+pathTail is a path the store accepts.
bool Fit(const std::string& dataDir, const std::string& parentRel, std::string_view name,
         std::string_view suffix, std::string_view nameTail, std::string_view pathTail,
         std::string& fitted) {
  std::string candidate;
  const auto fits = [&](size_t bytes) {
    candidate = BKTruncateUTF8(name, bytes);
    candidate += suffix;
    std::string rel = parentRel + "\\" + candidate;
    rel += nameTail;
    rel += pathTail;
    std::string full;
    return BKFullPath(dataDir, rel, full);
  };
  size_t low = 0;
  while (low < name.size() && BKTruncateUTF8(name, low).empty()) ++low;
  const size_t fixed = suffix.size() + nameTail.size();
  if (fixed + low > kNameMax) return false;
  size_t high = std::min(name.size(), kNameMax - fixed);

  if (fits(high)) {
    fitted = std::move(candidate);
    return true;
  }
  if (high == low || !fits(low)) return false;
  // fits(low) holds and fits(high) does not. A longer prefix never makes a
  // shorter path, so the store's verdict turns only once: search for it.
  while (high - low > 1) {
    const size_t mid = low + (high - low) / 2;
    (fits(mid) ? low : high) = mid;
  }
  fits(low);
  fitted = std::move(candidate);
  return true;
}

}  // namespace

bool BKFitItemName(const std::string& dataDir, const std::string& folderRel, std::string_view name,
                   std::string_view suffix, std::string& fitted) {
  return Fit(dataDir, folderRel, name, suffix, ".url", {}, fitted);
}

bool BKFitFolderName(const std::string& dataDir, const std::string& parentRel,
                     std::string_view name, std::string& fitted) {
  return Fit(dataDir, parentRel, name, {}, {}, kRoomBelowFolder, fitted) ||
         Fit(dataDir, parentRel, name, {}, {}, {}, fitted);
}
