// Everything is read before the destination folder is asked for: a browser
// without bookmarks leaves no empty folder behind.

#include "gui/import/browser_command.h"

#include <wx/menu.h>

#include "gui/widgets/command_ids.h"
#include "gui/app/main_frame.h"
#include "app/message.h"
#include "import/browser_import.h"
#include "gui/import/import_progress_window.h"
#include "gui/views/tree_view.h"

void BKImportBrowserBookmarks(wxWindow* window, BKBrowser browser) {
  auto* frame = dynamic_cast<CMainFrame*>(window);
  CFriendTreeView* tree = frame ? frame->GetTreeView() : nullptr;
  if (!tree) return;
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
  const wxTreeItemId destination = tree->CreateFolderWithDialog(
      "ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します", firefox ? "Firefoxのブックマーク" : "Chromiumのブックマーク");
  if (!destination.IsOk()) return;
  // The new folder is the selected one.
  std::string destinationRel;
  tree->GetSelectedFolderPath(destinationRel);

  BKImportCounts counts;
  bool read, stopped = false;
  {
    BKImportProgressWindow progress(frame, "ﾌﾞｯｸﾏｰｸ移行中...");
    read = BKImportBookmarkTree(frame->GetDocument(), destinationRel, root, counts,
                                progress.Hook("KiB"), &stopped);
  }
  // The same outcome, and the same words, as the bookmark-file import; a stop
  // by the user keeps what was made, without a message.
  if (!stopped) {
    BKMessageBox(read && counts.m_nFailed == 0 ? "ﾌﾞｯｸﾏｰｸの移行に成功しました"
                                               : "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました");
  }
  tree->OnUpdate(tree, 0, {});
}

void BKBindBrowserImports(wxMenu* tools) {
  // Handled by the menu: the tree is reached through the frame the menu belongs to.
  tools->Bind(
      wxEVT_MENU,
      [tools](wxCommandEvent& event) {
        BKImportBrowserBookmarks(tools->GetWindow(), event.GetId() == ID_IMPORT_FIREFOX
                                                         ? BKBrowser::firefox
                                                         : BKBrowser::chromium);
      },
      ID_IMPORT_FIREFOX, ID_IMPORT_CHROMIUM);
}
