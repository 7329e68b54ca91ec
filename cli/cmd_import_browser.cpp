/*
 * Copies the bookmarks of a browser profile into a new folder of the collection. The profile is
 * read into a tree in memory, and only when that tree has content is the folder made and the tree
 * written into it. Progress display and the stop check come from one object that lives for the
 * length of the import. Cancelling is reported apart from failure, and what was written by then
 * stays.
 */
#include <cstdio>
#include <optional>

#include "app/message.h"
#include "app/paths.h"
#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "cli/import_progress.h"
#include "import/browser_bookmarks.h"
#include "import/browser_import.h"
#include "store/doc.h"
#include "store/folder_commands.h"

namespace {

constexpr const char* kFailed = "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました";

}  // namespace

int BKCmdImportBrowser(BKCliArgs& args) {
  // The name has no default yet, because it depends on the browser chosen further down.
  std::string into = "BookMark", name, profile;
  // These two results are kept because the code below must tell an absent option from a given one.
  const BKOption nameOption = BKTakeOption(args.m_args, "--name", name);
  const BKOption profileOption = BKTakeOption(args.m_args, "--profile", profile);
  if (nameOption == BKOption::missingValue || profileOption == BKOption::missingValue ||
      BKTakeOption(args.m_args, "--into", into) == BKOption::missingValue) {
    std::fprintf(stderr, "veldrin: --profile, --into and --name need a value\n");
    return 2;
  }
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  // The size is tested before front() is called, here and in the next condition, because front()
  // on an empty vector is undefined.
  const bool firefox = args.m_args.size() == 1 && args.m_args.front() == "firefox";
  if (args.m_args.size() != 1 || (!firefox && args.m_args.front() != "chromium")) {
    std::fprintf(stderr, "veldrin: import-browser takes firefox or chromium\n");
    return 2;
  }
  const BKBrowser browser = firefox ? BKBrowser::firefox : BKBrowser::chromium;
  const char* label = firefox ? "Firefox" : "Chromium";
  // Depends on whether --name was given, not on the text being empty, so an explicit name is never
  // replaced.
  if (nameOption == BKOption::absent) name = std::string(label) + "のブックマーク";
  std::string intoRel;
  if (!BKFolderArg(into, intoRel)) return 2;
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;

  CBKDoc doc(paths->m_szDataDir);
  // Everything is read before the destination is made: a browser without
  // bookmarks leaves nothing behind.
  if (BKCheckNewFolder(doc, intoRel, name, false) != BKFolderResult::done) return 1;
  if (profileOption == BKOption::absent) {
    const std::vector<std::string> found = BKFindBrowserProfiles(browser);
    if (found.empty()) {
      std::fprintf(stderr,
                   "veldrin: no %s profile with bookmarks found; give one with --profile DIR\n",
                   label);
      return 1;
    }
    // The first profile found is used; with --profile no search is made at all.
    profile = found.front();
  }
  BKBookmarkNode root;
  std::string why;
  if (!BKReadBrowserBookmarks(browser, profile, root, why)) {
    std::fprintf(stderr, "veldrin: %s\n", why.c_str());
    return 1;
  }
  // An empty profile is no success: nothing is made.
  if (root.m_children.empty()) {
    std::fprintf(stderr, "veldrin: the %s profile %s holds no bookmarks; nothing was imported\n",
                 label, profile.c_str());
    return 1;
  }
  // The result is checked again although the name was tested earlier, because the folder is made
  // only now, after the profile was read.
  if (BKCreateChildFolder(doc, intoRel, name) != BKFolderResult::done) return 1;
  BKImportCounts counts;
  bool read, stopped = false;
  {
    // The block ends this object's life before the messages below are printed.
    BKTerminalImportProgress progress;
    read = BKImportBookmarkTree(doc, intoRel + "\\" + name, root, counts, progress.Hook(), &stopped,
                                progress.StopCheck());
  }
  // Tested before the failures, so a cancelled import returns kBKExitCancelled even when some
  // links had failed by then.
  if (stopped) {
    std::fprintf(stderr, "veldrin: import stopped; what was imported stays in %s\\%s\n",
                 intoRel.c_str(), name.c_str());
    return kBKExitCancelled;
  }
  // Reading the tree to its end is not enough: a single failed entry makes the status 1.
  if (!read || counts.m_nFailed > 0) {
    BKMessageBox(kFailed);
    BKPrintImportFailures(counts);
    return 1;
  }
  // Catches a run without failures that still imported no link, for example when the tree held
  // nothing but folders.
  if (BKNoLinkImported(counts, std::string(label) + " profile " + profile)) return 1;
  std::printf("ﾌﾞｯｸﾏｰｸの移行に成功しました\n");
  return 0;
}
