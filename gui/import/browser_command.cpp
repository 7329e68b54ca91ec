// Tools ▸ import of a browser's own bookmarks. Everything is read before the
// destination folder is asked for: a browser without bookmarks leaves no
// empty folder behind.

#include "app/message.h"
#include "gui/import/import_commands.h"
#include "gui/import/import_messages.h"
#include "gui/import/import_progress_window.h"
#include "gui/views/folder_target.h"
#include "import/browser_import.h"

namespace {

bool HoldsALink(const BKBookmarkNode& node) {
  if (!node.m_bFolder) return true;
  for (const BKBookmarkNode& child : node.m_children)
    if (HoldsALink(child)) return true;
  return false;
}

}  // namespace

void CImportCommands::ImportBrowser(BKBrowser browser) {
  const bool firefox = browser == BKBrowser::firefox;
  const std::vector<std::string> profiles = BKFindBrowserProfiles(browser);
  if (profiles.empty()) {
    BKMessageBox(firefox ? "Firefoxのﾌﾞｯｸﾏｰｸが見つかりません"
                         : "Chromium系ﾌﾞﾗｳｻﾞのﾌﾞｯｸﾏｰｸが見つかりません");
    return;
  }
  BKBookmarkNode root;
  std::string why;
  if (!BKReadBrowserBookmarks(browser, profiles.front(), root, why)) {
    BKMessageBox("ﾌﾞｯｸﾏｰｸを読み込めませんでした\n" + why);
    return;
  }
  // A profile without a single link (a new browser) would leave an empty folder.
  if (!HoldsALink(root)) {
    BKMessageBox(firefox
                     ? "Firefoxのﾌﾞｯｸﾏｰｸにはﾘﾝｸがありません。取り込むものはありません"
                     : "Chromium系ﾌﾞﾗｳｻﾞのﾌﾞｯｸﾏｰｸにはﾘﾝｸがありません。取り込むものはありません");
    return;
  }
  std::string destinationRel;
  if (!m_folders.NewFolderWithDialog("ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します",
                                     firefox ? "Firefoxのブックマーク" : "Chromiumのブックマーク",
                                     destinationRel))
    return;

  BKImportCounts counts;
  bool read, stopped = false;
  {
    BKImportProgressWindow progress(m_pOwner, "ﾌﾞｯｸﾏｰｸ移行中...");
    const BKImportProgressFn hook = progress.Hook("KiB");
    // Asked per line, so that ｷｬﾝｾﾙ does not wait for the next block's report.
    auto stop = [&progress] { return progress.Cancelled(); };
    read = progress.Run([&] {
      return BKImportBookmarkTree(m_doc, destinationRel, root, counts, hook, &stopped, stop);
    });
  }
  m_folders.RefreshFolders();
  // The same outcome, and the same words, as the bookmark-file import. A stop
  // by the user keeps what was made and says how much that is.
  if (stopped)
    BKMessageBox(BKImportKeptMessage(counts.m_nItems));
  else if (read && counts.m_nFailed == 0)
    BKMessageBox("ﾌﾞｯｸﾏｰｸの移行に成功しました");
  else
    BKMessageBox(BKImportFailedMessage(counts));
}
