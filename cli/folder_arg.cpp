#include "cli/folder_arg.h"

#include <algorithm>

std::string BKFolderArg(const std::string& arg) {
  // Folder names cannot hold either separator, so both spellings map exactly.
  std::string rel = arg;
  std::replace(rel.begin(), rel.end(), '/', '\\');
  while (rel.size() > 1 && rel.back() == '\\') rel.pop_back();
  return rel;
}
