#include <cstdio>

#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "cli/json_output.h"
#include "store/doc.h"

namespace {
// One field of a tab-separated line: tabs and line breaks would split it.
std::string Field(std::string value) {
  for (char& c : value) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return value;
}
}  // namespace

int BKCmdItems(BKCliArgs& args) {
  const bool asJson = BKTakeFlag(args.m_args, "--json");
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.size() > 1) {
    std::fprintf(stderr, "veldrin: items takes one folder at most\n");
    return 2;
  }
  std::string rel = "BookMark";
  if (!args.m_args.empty() && !BKFolderArg(args.m_args.front(), rel)) return 2;
  if (!BKCliStartUp(args)) return 1;
  CBKDoc doc = BKCliDoc();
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
    std::printf("%s\t%d\t%s\t%s\t%s\t%s\n", Field(item.m_strTitle).c_str(),
                item.m_bSearchTaisyo ? 1 : 0, Field(updated).c_str(), Field(item.m_strURL).c_str(),
                Field(item.m_strComment).c_str(), Field(item.m_strSearchedStatus).c_str());
  }
  return 0;
}
