// Tools ▸ import of Internet Explorer favourites: the chosen favourites folder
// is copied as it is into a new folder of the collection; its ".url" files are
// items from then on.

#include "app/message.h"
#include "gui/import/import_choosers.h"
#include "gui/import/import_commands.h"
#include "gui/import/import_messages.h"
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
  int links = 0, skipped = 0;
  {
    BKImportProgressWindow progress(m_pOwner, "ｺﾋﾟｰ中...");
    const BKImportProgressFn hook = progress.Hook("ﾌｧｲﾙ");
    // Asked per file and per entry of the walk: ｷｬﾝｾﾙ acts at once, not at
    // the next report.
    auto stop = [&progress, &stopped] { return stopped = progress.Cancelled(); };
    auto report = [&hook, &stopped](uint64_t done, uint64_t total) {
      stopped = !hook(done, total);
      return !stopped;
    };
    copied = m_doc.FullPath(destinationRel, destinationFull) && progress.Run([&] {
      return BKFavoritesCopy::CopyFolder(source, destinationFull, report, &skipped, stop, &links);
    });
  }
  // Whatever was copied shows, also after a stop or failure half-way.
  m_folders.RefreshFolders();
  // A stop says how many links were kept, a failure that it failed, and both,
  // like a whole copy, what was left out; a whole copy of everything says nothing.
  if (const std::string closing = BKFavoritesCopyMessage(copied, stopped, links, skipped);
      !closing.empty())
    BKMessageBox(closing);
}
