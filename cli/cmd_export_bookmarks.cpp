#include <cstdio>

#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "import/netscape_exporter.h"

int BKCmdExportBookmarks(BKCliArgs& args) {
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.empty() || args.m_args.size() > 2 || args.m_args.front().empty()) {
    std::fprintf(stderr, "veldrin: export-bookmarks takes a file and one folder at most\n");
    return 2;
  }
  std::string rel = "BookMark";
  if (args.m_args.size() == 2 && !BKFolderArg(args.m_args[1], rel)) return 2;
  if (!BKCliStartUp(args)) return 1;
  return BKExportBookmarks(BKCliDoc(), rel, args.m_args.front()) ? 0 : 1;
}
