/*
 * Lists the items of one folder, as a JSON document or as one tab-separated line per item.
 * Arguments are checked before BKStartUp, so a usage error exits with 2 and leaves the store
 * alone, while a failed start or read exits with 1.
 */
#include <cstdio>
#include <optional>

#include "app/paths.h"
#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "cli/json_output.h"
#include "cli/tab_field.h"
#include "store/doc.h"

int BKCmdItems(BKCliArgs& args) {
  const bool asJson = BKTakeFlag(args.m_args, "--json");
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  std::string rel = "BookMark";
  if (!BKOptionalFolderArg(args.m_args, "items", rel)) return 2;
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  CBKDoc doc(paths->m_szDataDir);
  BKItemList items;
  if (!doc.ReadFolderItems(rel, items)) {
    std::fprintf(stderr, "veldrin: the folder %s could not be read\n", rel.c_str());
    return 1;
  }
  if (asJson) {
    std::vector<BKFolderItem> listed;
    for (const BKItem& item : items) listed.push_back({rel, item});
    BKPrintItemsJson(rel, listed);
    return 0;
  }
  for (const BKItem& item : items) {
    std::string updated;
    FormatStoredTime(item.m_stLastUpdate, updated);
    // Six columns: title, target as 1 or 0, last update, URL, comment, status. BKTabField is given
    // one field at a time, so the separating tabs are not part of its input.
    std::printf("%s\t%d\t%s\t%s\t%s\t%s\n", BKTabField(item.m_strTitle).c_str(),
                item.m_bSearchTaisyo ? 1 : 0, BKTabField(updated).c_str(),
                BKTabField(item.m_strURL).c_str(), BKTabField(item.m_strComment).c_str(),
                BKTabField(item.m_strSearchedStatus).c_str());
  }
  return 0;
}
