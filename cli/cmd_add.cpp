#include <cstdio>
#include <optional>

#include "app/message.h"
#include "app/paths.h"
#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "import/bookmark_name.h"
#include "import/url_title.h"
#include "store/ascii_case.h"
#include "store/doc.h"
#include "store/item_commands.h"
#include "store/item_file.h"
#include "store/text_file.h"

namespace {

// The title a new item gets without --title: the readable URL as a name
// (its slashes as "／"), shortened to fit the folder.
std::string TitleFromURL(const CBKDoc& doc, const std::string& folderRel, const std::string& url) {
  const std::string name = BKImportName(BKTitleFromUrl(url));
  std::string fitted;
  return BKFitItemName(doc.DataDir(), folderRel, name, "", fitted) ? fitted : name;
}

}  // namespace

int BKCmdAdd(BKCliArgs& args) {
  std::string into = "BookMark", title, comment;
  const BKOption titleOption = BKTakeOption(args.m_args, "--title", title);
  if (titleOption == BKOption::missingValue ||
      BKTakeOption(args.m_args, "--into", into) == BKOption::missingValue ||
      BKTakeOption(args.m_args, "--comment", comment) == BKOption::missingValue) {
    std::fprintf(stderr, "veldrin: --title, --into and --comment need a value\n");
    return 2;
  }
  const bool force = BKTakeFlag(args.m_args, "--force");
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.size() != 1 || args.m_args.front().empty()) {
    std::fprintf(stderr, "veldrin: add takes one URL\n");
    return 2;
  }
  if (titleOption == BKOption::taken && title.empty()) {
    std::fprintf(stderr, "veldrin: --title needs a title\n");
    return 2;
  }
  std::string rel;
  if (!BKFolderArg(into, rel)) return 2;
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  const CBKDoc doc(paths->m_szDataDir);
  BKItemList items;
  if (!doc.ReadFolderItems(rel, items)) {
    std::fprintf(stderr, "veldrin: the folder %s could not be read\n", rel.c_str());
    return 1;
  }

  BKItem item;
  item.m_strURL = args.m_args.front();
  item.m_strComment = comment;
  item.m_strTitle = titleOption == BKOption::taken ? title : TitleFromURL(doc, rel, item.m_strURL);
  // The reader refuses a larger item file: it would never be listed again.
  if (static_cast<off_t>(BKItemFile::NewFileBytes(item).size()) > kBKItemMaxBytes) {
    std::fprintf(stderr, "veldrin: the URL, title or comment is larger than an item file may be\n");
    return 1;
  }
  // The item it would take the place of, as the list finds it: letter case not counting.
  std::string sameTitle;
  for (const BKItem& listed : items) {
    if (BKEqualsNoCase(listed.m_strTitle, item.m_strTitle)) sameTitle = listed.m_strTitle;
  }
  if (!sameTitle.empty() && !force) {
    std::fprintf(stderr, "veldrin: %s holds an item titled '%s' already (--force replaces it)\n",
                 rel.c_str(), sameTitle.c_str());
    return 1;
  }
  // --force is the answer to the window's question; other messages pass on.
  BKMessageHandler previous;
  previous =
      BKSetMessageHandler([&previous](const std::string& text, BKIcon icon, BKButtons buttons) {
        if (buttons == BKButtons::okCancel) return BKAnswer::ok;
        return previous ? previous(text, icon, buttons) : BKPrintMessage(text, icon, buttons);
      });
  const BKNewItemResult result = BKCreateItem(doc, rel, item, sameTitle);
  BKSetMessageHandler(std::move(previous));
  if (result != BKNewItemResult::created) return 1;
  std::printf("%s\\%s\n", rel.c_str(), item.m_strTitle.c_str());
  return 0;
}
