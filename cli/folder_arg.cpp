/*
 * Turns a folder typed by the user into the backslash path the store takes, always starting at
 * BookMark. The text is cut into components first and rebuilt from them.
 */
#include "cli/folder_arg.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kRoot = "BookMark";

// The separator added at the end flushes the last component, so no extra step is needed after the
// loop: "News//./Tech" gives "News" and "Tech".
std::vector<std::string> Components(const std::string& arg) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : arg + '/') {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  return parts;
}

bool Refuse(const std::string& arg, const char* why) {
  std::fprintf(stderr,
               "veldrin: '%s' %s; give a folder inside the collection, e.g. BookMark/News\n",
               arg.c_str(), why);
  return false;
}

}  // namespace

bool BKFolderArg(const std::string& arg, std::string& rel) {
  // Folder names cannot hold either separator, so both spellings map exactly.
  if (!arg.empty() && (arg[0] == '/' || arg[0] == '\\')) return Refuse(arg, "is an absolute path");
  std::vector<std::string> parts = Components(arg);
  if (parts.empty()) return Refuse(arg, "names no folder");
  rel = kRoot;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Refused wherever it stands, even in "News/..". rel is partly built by then, so it counts
    // only after true.
    if (parts[i] == "..") return Refuse(arg, "leaves the collection ('..')");
    // Only a leading BookMark is dropped: "BookMark/BookMark" means a folder of that name below
    // the root.
    if (i == 0 && parts[i] == kRoot) continue;
    rel += "\\" + parts[i];
  }
  return true;
}

bool BKOptionalFolderArg(const std::vector<std::string>& args, const char* command,
                         std::string& rel) {
  if (args.size() > 1) {
    std::fprintf(stderr, "veldrin: %s takes one folder at most\n", command);
    return false;
  }
  return args.empty() || BKFolderArg(args.front(), rel);
}
