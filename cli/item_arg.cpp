/*
 * Splits ITEM arguments into folder and title, and runs one action over a list of them. Every
 * argument is parsed before the store is opened; after that each item is handled on its own, and
 * one failure sets the exit status without stopping the rest.
 */
#include "cli/item_arg.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "app/paths.h"
#include "cli/folder_arg.h"

bool BKItemArg(const std::string& arg, std::string& folderRel, std::string& title) {
  const size_t split = arg.find_last_of("/\\");
  title = split == std::string::npos ? arg : arg.substr(split + 1);
  if (title.empty()) {
    std::fprintf(stderr, "veldrin: '%s' names no item; give FOLDER/TITLE, e.g. News/Example\n",
                 arg.c_str());
    return false;
  }
  if (split == std::string::npos) {
    folderRel = "BookMark";
    return true;
  }
  // For "/Example" the folder part is empty, which BKFolderArg refuses; it does not fall back to
  // BookMark as a bare title does.
  return BKFolderArg(arg.substr(0, split), folderRel);
}

int BKRunOnItems(BKCliArgs& args, const char* command, const BKItemAction& action) {
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.empty()) {
    std::fprintf(stderr, "veldrin: %s takes one ITEM at least (FOLDER/TITLE)\n", command);
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> items;
  for (const std::string& arg : args.m_args) {
    std::string folder, title;
    // Returning from this first loop means that one malformed argument leaves all items untouched,
    // the ones before it included.
    if (!BKItemArg(arg, folder, title)) return 2;
    items.emplace_back(folder, title);
  }
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  const CBKDoc doc(paths->m_szDataDir);
  int status = 0;
  for (const auto& [folder, title] : items) {
    // Checked just before each action, not up front, so earlier actions count: an item named twice
    // to remove is gone by its second turn and gives status 1.
    if (access(doc.ItemFullPath(folder + "\\" + title).c_str(), F_OK) != 0) {
      std::fprintf(stderr, "veldrin: %s holds no item titled '%s'\n", folder.c_str(),
                   title.c_str());
      status = 1;
      continue;
    }
    if (!action(doc, folder, title)) status = 1;
  }
  return status;
}
