/*
 * Prints the collection's folders one to a line, or as a single JSON document with --json.
 */
#include <cstdio>
#include <optional>

#include "app/paths.h"
#include "cli/cli.h"
#include "cli/json_output.h"
#include "cli/tab_field.h"
#include "store/doc.h"

int BKCmdFolders(BKCliArgs& args) {
  const bool asJson = BKTakeFlag(args.m_args, "--json");
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (!args.m_args.empty()) {
    std::fprintf(stderr, "veldrin: folders takes no arguments\n");
    return 2;
  }
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  CBKDoc doc(paths->m_szDataDir);
  std::vector<std::string> folders;
  // The whole list is gathered before anything is printed, so a failed read leaves standard output
  // empty.
  if (!doc.GetAllFolders(folders)) {
    std::fprintf(stderr, "veldrin: the folder tree could not be read\n");
    return 1;
  }
  if (asJson) {
    BKPrintFoldersJson(folders);
    return 0;
  }
  // Names pass through BKTerminalText only here; the JSON printer gets them as they were read.
  for (const std::string& folder : folders) std::printf("%s\n", BKTerminalText(folder).c_str());
  return 0;
}
