#include <algorithm>

#include "app/paths.h"
#include "store/doc.h"

// Every character of BKInvalidNameChars is ASCII, and in UTF-8 no byte of a
// multi-byte character is ASCII, so a plain byte search never matches inside
// a character (unlike CP932, where "表" ends in 0x5C).
bool BKIsValidName(const std::string& name) {
  return name.find_first_of(BKInvalidNameChars) == std::string::npos;
}

bool BKFullPath(const std::string& rel, std::string& fullPath) {
  std::string native = rel;
  std::replace(native.begin(), native.end(), '\\', '/');
  fullPath = g_paths.m_szDataDir + "/" + native;
  return fullPath.size() <= BK_MAX_PATH;
}

std::string BKItemFullPath(const std::string& itemRel) {
  std::string full;
  BKFullPath(itemRel + ".url", full);
  return full;
}
