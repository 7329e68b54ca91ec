#include <cstdio>
#include <optional>

#include "app/paths.h"
#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "cli/json_output.h"
#include "cli/tab_field.h"
#include "store/doc.h"
#include "store/updated_items.h"

int BKCmdChanged(BKCliArgs& args) {
  const bool asJson = BKTakeFlag(args.m_args, "--json");
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  std::string rel = "BookMark";
  if (!BKOptionalFolderArg(args.m_args, "changed", rel)) return 2;
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  const CBKDoc doc(paths->m_szDataDir);
  std::vector<BKUpdatedItem> items;
  // The items the window marks once a survey has run; before any survey
  // nothing has changed since one.
  const std::string& lastSearch = paths->m_strLastSearch;
  if (!BKCollectUpdatedItems(doc, lastSearch, !lastSearch.empty(), items, rel)) {
    std::fprintf(stderr, "veldrin: the folder %s could not be read\n", rel.c_str());
    return 1;
  }
  if (asJson) {
    BKPrintItemsJson(rel, items);
    return 0;
  }
  for (const BKUpdatedItem& updated : items) {
    std::string time;
    FormatStoredTime(updated.m_item.m_stLastUpdate, time);
    std::printf("%s\t%s\t%s\t%s\n", BKTabField(updated.m_strFolder).c_str(),
                BKTabField(updated.m_item.m_strTitle).c_str(), BKTabField(time).c_str(),
                BKTabField(updated.m_item.m_strURL).c_str());
  }
  return 0;
}
