/*
 * Creates one folder inside an existing one. The argument becomes a path that starts at BookMark,
 * its last component is the new name, and the rest must be a directory already. A bad argument
 * exits with 2, a folder that cannot be made with 1.
 */
#include <cstdio>
#include <optional>

#include "app/paths.h"
#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "store/doc.h"
#include "store/folder_commands.h"
#include "store/text_file.h"

int BKCmdMkdir(BKCliArgs& args) {
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.size() != 1) {
    std::fprintf(stderr, "veldrin: mkdir takes one folder\n");
    return 2;
  }
  std::string rel;
  if (!BKFolderArg(args.m_args.front(), rel)) return 2;
  // The path carries BookMark in front, so only the root itself has no backslash. "News/Tech"
  // arrives as "BookMark\News\Tech" and splits into "BookMark\News" and "Tech".
  const size_t split = rel.rfind('\\');
  if (split == std::string::npos) {
    std::fprintf(stderr, "veldrin: %s is there already\n", rel.c_str());
    return 1;
  }
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  const CBKDoc doc(paths->m_szDataDir);
  // As in the tree, a new folder goes into one that exists.
  const std::string parent = rel.substr(0, split);
  std::string parentFull;
  doc.FullPath(parent, parentFull);
  if (!BKIsDirectory(parentFull)) {
    std::fprintf(stderr, "veldrin: the folder %s does not exist\n", parent.c_str());
    return 1;
  }
  return BKCreateChildFolder(doc, parent, rel.substr(split + 1)) == BKFolderResult::done ? 0 : 1;
}
