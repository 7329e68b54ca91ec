#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "app/paths.h"
#include "store/doc.h"

namespace {

// Longest file or folder name Linux file systems take, in bytes (NAME_MAX).
constexpr size_t kMaxNameBytes = 255;

bool NamesFit(std::string_view rel) {
  for (size_t start = 0;;) {
    size_t end = rel.find('\\', start);
    size_t len = (end == std::string_view::npos ? rel.size() : end) - start;
    if (len > kMaxNameBytes) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

// Every character of BKInvalidNameChars is ASCII, and in UTF-8 no byte of a
// multi-byte character is ASCII, so a plain byte search never matches inside
// a character (unlike CP932, where "表" ends in 0x5C).
bool BKIsValidName(const std::string& name) {
  return name.find_first_of(BKInvalidNameChars) == std::string::npos;
}

bool BKFullPath(const std::string& dataDir, const std::string& rel, std::string& fullPath) {
  std::string native = rel;
  std::replace(native.begin(), native.end(), '\\', '/');
  fullPath = dataDir + "/" + native;
  return BKWindowsPathLength(fullPath) <= BK_MAX_PATH && NamesFit(rel);
}

std::string BKItemFullPath(const std::string& dataDir, const std::string& itemRel) {
  std::string full;
  BKFullPath(dataDir, itemRel + ".url", full);
  struct stat st;
  if (lstat(full.c_str(), &st) == 0 || errno != ENOENT) return full;
  // Copied favourites often end in ".URL" or ".Url"; an item is one file
  // whatever the case of its extension, so its updates and deletion must reach
  // that file rather than make a second one. Most common variant first.
  std::string variant = full;
  const size_t ext = variant.size() - 3;
  for (unsigned upper = 7; upper > 0; --upper) {
    for (size_t k = 0; k < 3; ++k) {
      const char lower = "url"[k];
      variant[ext + k] = (upper >> (2 - k)) & 1 ? static_cast<char>(lower - 'a' + 'A') : lower;
    }
    if (lstat(variant.c_str(), &st) == 0) return variant;
  }
  return full;
}
