// diff: what changed in an item's page between the last two texts a survey
// kept (CompareText, KeepText), as a unified diff.

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/paths.h"
#include "cli/cli.h"
#include "cli/item_arg.h"
#include "store/doc.h"
#include "survey/text_cache.h"
#include "survey/text_change.h"
#include "survey/url_display.h"

namespace {

// Without colour the escape strings are all empty, so the same format strings produce plain diff
// text.
void PrintUnified(const BKTextChange& change, const std::string& itemRel, bool colour) {
  const char* red = colour ? "\x1b[31m" : "";
  const char* green = colour ? "\x1b[32m" : "";
  const char* cyan = colour ? "\x1b[36m" : "";
  const char* bold = colour ? "\x1b[1m" : "";
  const char* reset = colour ? "\x1b[0m" : "";
  std::printf("%s--- %s (previous)\n+++ %s (latest)%s\n", bold, itemRel.c_str(), itemRel.c_str(),
              reset);
  for (const BKDiffHunk& hunk : change.m_diff.m_vecHunks) {
    std::printf("%s%s%s\n", cyan, BKHunkHeader(hunk).c_str(), reset);
    for (const std::string& line : hunk.m_vecLines) {
      // The first character of a line is its mark: '-' for removed, '+' for added, anything else
      // is context. On an empty string line[0] is the terminating null, so that counts as context
      // too.
      const char* on = line[0] == '-' ? red : line[0] == '+' ? green : "";
      // The reset is written only when a colour was started; context lines and uncoloured output
      // get no escape bytes.
      std::printf("%s%s%s\n", on, line.c_str(), *on ? reset : "");
    }
  }
}

void PrintJson(const BKTextChange& change, const std::string& itemRel, const std::string& url) {
  // Starts as an explicit array so that a change without hunks prints as [] and not as null.
  nlohmann::json hunks = nlohmann::json::array();
  for (const BKDiffHunk& hunk : change.m_diff.m_vecHunks) {
    hunks.push_back({{"oldStart", hunk.m_nOldStart},
                     {"oldLines", hunk.m_nOldCount},
                     {"newStart", hunk.m_nNewStart},
                     {"newLines", hunk.m_nNewCount},
                     {"lines", hunk.m_vecLines}});
  }
  // The library's default object type sorts its keys, so the output order is added, hunks, item,
  // removed, url, whatever the order here.
  const nlohmann::json out = {{"item", itemRel},
                              {"url", url},
                              {"removed", change.m_diff.m_vecRemoved},
                              {"added", change.m_diff.m_vecAdded},
                              {"hunks", hunks}};
  // Page texts may hold bytes that are no UTF-8: replaced, never a throw.
  std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace

// Wrong usage is answered with 2 before BKStartUp runs. After that, a missing item and a page
// without two kept texts both end with 1, with nothing on standard output, so a script reading the
// JSON gets a whole document or none.
int BKCmdDiff(BKCliArgs& args) {
  const bool asJson = BKTakeFlag(args.m_args, "--json");
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.size() != 1) {
    std::fprintf(stderr, "veldrin: diff takes one ITEM (FOLDER/TITLE)\n");
    return 2;
  }
  std::string folder, title;
  if (!BKItemArg(args.m_args[0], folder, title)) return 2;
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  const CBKDoc doc(paths->m_szDataDir);
  // Paths inside the collection are joined with a backslash: folder BookMark\News and title Page
  // give BookMark\News\Page.
  const std::string itemRel = folder + "\\" + title;
  BKItem item;
  // The existence test runs first, so ReadItem is not called for an absent file. An item that
  // exists but cannot be read gets the same message.
  if (access(doc.ItemFullPath(itemRel).c_str(), F_OK) != 0 || !doc.ReadItem(itemRel, item)) {
    std::fprintf(stderr, "veldrin: %s holds no item titled '%s'\n", folder.c_str(), title.c_str());
    return 1;
  }
  // The kept texts are looked up by the item's URL; its folder and title play no part in finding
  // them.
  const BKTextChange change = BKItemTextChange(BKTextCacheDir(*paths), item.m_strURL);
  // Only the changed status gets past this switch, so the printers below can rely on having a
  // comparison.
  switch (change.m_status) {
    case BKTextChangeStatus::noText:
      std::fprintf(stderr,
                   "veldrin: no text of %s was kept: a survey keeps the text of pages without "
                   "a date when CompareText is on, of dated pages when KeepText is on\n",
                   itemRel.c_str());
      return 1;
    case BKTextChangeStatus::oneText:
      std::fprintf(stderr,
                   "veldrin: one text of %s was kept: a survey that finds its text changed "
                   "keeps what changed\n",
                   itemRel.c_str());
      return 1;
    case BKTextChangeStatus::changed: break;
  }
  if (asJson) {
    PrintJson(change, itemRel, BKUrlForDisplay(item.m_strURL));
  } else {
    // Colour is used only when standard output is a terminal; a pipe or a file receives plain
    // text.
    PrintUnified(change, itemRel, isatty(STDOUT_FILENO));
  }
  return 0;
}
