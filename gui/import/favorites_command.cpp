// Tools ▸ import of Internet Explorer favourites: the chosen favourites folder
// is copied as it is into a new folder of the collection; its ".url" files are
// items from then on.

#include "app/message.h"
#include "gui/import/import_choosers.h"
#include "gui/import/import_commands.h"
#include "gui/import/import_progress_window.h"
#include "gui/views/folder_target.h"
#include "import/favorites_copy.h"
#include "store/doc.h"

void CImportCommands::ImportFavorites() {
  std::string destinationRel;
  if (!m_folders.NewFolderWithDialog("ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します", "IEのブックマーク",
                                     destinationRel))
    return;

  const std::string favorites = BKFavoritesCopy::LocateFavorites();
  const char* message =
      favorites.empty() ? "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸの場所が分かりません。\nﾌﾞｯｸﾏｰｸを指定して下さい"
                        : "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのお気に入りの場所を選択してください";
  // A cancel keeps the new, empty folder, as it is in the tree already.
  const std::string source = BKFavoritesFolderChooser()(m_pOwner, message, favorites);
  if (source.empty()) return;

  // A destination beyond the path limit counts as a failed copy.
  std::string destinationFull;
  bool copied, stopped = false;
  {
    BKImportProgressWindow progress(m_pOwner, "ｺﾋﾟｰ中...");
    const BKImportProgressFn hook = progress.Hook("ﾌｧｲﾙ");
    copied = m_doc.FullPath(destinationRel, destinationFull) && progress.Run([&] {
      return BKFavoritesCopy::CopyFolder(source, destinationFull,
                                         [&hook, &stopped](uint64_t done, uint64_t total) {
                                           stopped = !hook(done, total);
                                           return !stopped;
                                         });
    });
  }
  // Stopped by the user: what was copied stays and shows, without a message.
  if (!copied && !stopped) BKMessageBox("ﾌｧｲﾙのｺﾋﾟｰ中にエラーが発生しました");
  // Whatever was copied shows, also after a failure half-way.
  m_folders.RefreshFolders();
}
