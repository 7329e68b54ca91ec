/*
 * Checks for a file name and an optional folder, opens the collection and hands both to the
 * exporter, whose success or failure becomes status 0 or 1.
 */
#include <cstdio>
#include <optional>

#include "app/paths.h"
#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "import/netscape_exporter.h"
#include "store/doc.h"

int BKCmdExportBookmarks(BKCliArgs& args) {
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.empty() || args.m_args.size() > 2 || args.m_args.front().empty()) {
    std::fprintf(stderr, "veldrin: export-bookmarks takes a file and one folder at most\n");
    return 2;
  }
  std::string rel = "BookMark";
  // BKFolderArg is called only for a second argument; otherwise rel keeps its default.
  if (args.m_args.size() == 2 && !BKFolderArg(args.m_args[1], rel)) return 2;
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  return BKExportBookmarks(CBKDoc(paths->m_szDataDir), rel, args.m_args.front()) ? 0 : 1;
}
