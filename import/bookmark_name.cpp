#include "import/bookmark_name.h"

#include <algorithm>
#include <functional>

#include "app/paths.h"
#include "store/doc.h"
#include "store/encoding.h"

namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

// The blank that ends text, if any: a space, a tab or an ideographic space.
size_t TrailingBlank(std::string_view text) {
  if (text.empty()) return 0;
  if (text.back() == ' ' || text.back() == '\t') return 1;
  return text.size() >= 3 && text.substr(text.size() - 3) == kIdeographicSpace ? 3 : 0;
}

size_t LeadingBlank(std::string_view text) {
  if (text.empty()) return 0;
  if (text.front() == ' ' || text.front() == '\t') return 1;
  return text.substr(0, 3) == kIdeographicSpace ? 3 : 0;
}

std::string Trimmed(std::string_view text) {
  while (size_t n = LeadingBlank(text)) text.remove_prefix(n);
  while (size_t n = TrailingBlank(text)) text.remove_suffix(n);
  return std::string(text);
}

}  // namespace

std::string BKImportName(std::string_view original) {
  // A tab shows as a blank; in a name it would split a tab-separated listing.
  std::string spaced(original);
  for (char& c : spaced) {
    if (c == '\t') c = ' ';
  }
  const std::string_view title = spaced;
  std::string name;
  name.reserve(title.size());
  bool dropped = false, afterDrop = false;
  for (size_t i = 0; i < title.size(); ++i) {
    const char c = title[i];
    if (c == '/') {
      name += "／";
    } else if (c == '\\') {
      name += "＼";
    } else if ((static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ||
               std::string_view(BKInvalidNameChars).find(c) != std::string_view::npos) {
      // Control characters, which a terminal would act on, go as the
      // characters the name rule forbids do.
      dropped = afterDrop = true;
      continue;
    } else if (const size_t blank = LeadingBlank(title.substr(i));
               blank && afterDrop && TrailingBlank(name)) {
      // The blanks on both sides of what was dropped: one of them stays.
      i += blank - 1;
      continue;
    } else {
      name += c;
    }
    afterDrop = false;
  }
  if (dropped) name = Trimmed(name);
  if (name == ".") return "．";
  if (name == "..") return "．．";
  return name;
}

namespace {

// Linux takes at most 255 bytes for one name.
constexpr size_t kNameMax = 255;

// What a folder leaves for the path below it: a separator and an item name of
// 20 bytes.
constexpr std::string_view kRoomBelowFolder = "\\12345678901234567890.url";

// The longest prefix of name (at a character boundary, the first character at
// least) for which name + suffix + nameTail is at most 255 bytes and accepted
// says yes to name + suffix. A prefix shorter than name loses the blanks at its
// ends, unless that leaves nothing.
bool Fit(std::string_view name, std::string_view suffix, std::string_view nameTail,
         const std::function<bool(const std::string&)>& accepted, std::string& fitted) {
  std::string candidate;
  const auto fits = [&](size_t bytes) {
    candidate = BKTruncateUTF8(name, bytes);
    if (candidate.size() < name.size()) {
      std::string trimmed = Trimmed(candidate);
      if (!trimmed.empty()) candidate = std::move(trimmed);
    }
    candidate += suffix;
    return accepted(candidate);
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
  // shorter path, so the verdict turns only once: search for it.
  while (high - low > 1) {
    const size_t mid = low + (high - low) / 2;
    (fits(mid) ? low : high) = mid;
  }
  fits(low);
  fitted = std::move(candidate);
  return true;
}

// The store's limit, in the store's measure.
constexpr size_t kImportPathLimit = BK_MAX_PATH - kBKWindowsDataDirReserve;

}  // namespace

bool BKFitItemName(const std::string& dataDir, const std::string& folderRel, std::string_view name,
                   std::string_view suffix, std::string& fitted) {
  return Fit(
      name, suffix, ".url",
      [&](const std::string& candidate) {
        std::string full;
        return BKFullPath(dataDir, folderRel + "\\" + candidate + ".url", full);
      },
      fitted);
}

bool BKImportPathFits(std::string_view rel) {
  if (BKWindowsPathLength(rel) > kImportPathLimit) return false;
  for (size_t start = 0;;) {
    const size_t end = std::min(rel.find('\\', start), rel.size());
    if (end - start > kNameMax) return false;
    if (end == rel.size()) return true;
    start = end + 1;
  }
}

bool BKFitImportItemName(const std::string& folderRel, std::string_view name,
                         std::string_view suffix, std::string& fitted) {
  return Fit(
      name, suffix, ".url",
      [&](const std::string& candidate) {
        return BKImportPathFits(folderRel + "\\" + candidate + ".url");
      },
      fitted);
}

bool BKFitImportFolderName(const std::string& parentRel, std::string_view name,
                           std::string_view suffix, std::string& fitted) {
  const size_t used = BKWindowsPathLength(parentRel) + 1 + kRoomBelowFolder.size();
  if (used >= kImportPathLimit) return false;
  const size_t share = (kImportPathLimit - used) / 2;
  return Fit(
      name, suffix, {},
      [&](const std::string& candidate) { return BKWindowsPathLength(candidate) <= share; },
      fitted);
}
