// Tools ▸ import of Internet Explorer favourites: the chosen favourites folder
// is copied as it is into a new folder of the collection; its ".url" files are
// items from then on.

#include "app/message.h"
#include "import/favorites_copy.h"
#include "gui/import/import_choosers.h"
#include "gui/import/import_progress_window.h"
#include "gui/views/tree_view.h"

void CFriendTreeView::OnImportFavorites(wxCommandEvent&) {
  wxTreeItemId destination =
      CreateFolderWithDialog("ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します", "IEのブックマーク");
  if (!destination.IsOk()) return;

  const std::string favorites = BKFavoritesCopy::LocateFavorites();
  const char* message =
      favorites.empty() ? "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸの場所が分かりません。\nﾌﾞｯｸﾏｰｸを指定して下さい"
                        : "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのお気に入りの場所を選択してください";
  // A cancel keeps the new, empty folder, as it is in the tree already.
  const std::string source = BKFavoritesFolderChooser()(this, message, favorites);
  if (source.empty()) return;

  const std::string destinationRel = GetFolderPath(destination);
  // A destination beyond the path limit counts as a failed copy.
  std::string destinationFull;
  bool copied, stopped = false;
  {
    BKImportProgressWindow progress(wxGetTopLevelParent(this), "ｺﾋﾟｰ中...");
    const BKImportProgressFn hook = progress.Hook("ﾌｧｲﾙ");
    copied = m_doc.FullPath(destinationRel, destinationFull) &&
             BKFavoritesCopy::CopyFolder(source, destinationFull,
                                         [&hook, &stopped](uint64_t done, uint64_t total) {
                                           stopped = !hook(done, total);
                                           return !stopped;
                                         });
  }
  // Stopped by the user: what was copied stays and shows, without a message.
  if (!copied && !stopped) BKMessageBox("ﾌｧｲﾙのｺﾋﾟｰ中にエラーが発生しました");
  // Whatever was copied shows, also after a failure half-way.
  OnUpdate(this, 0, {});
}
