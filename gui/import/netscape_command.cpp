// Tools ▸ import of a Netscape-format bookmark file: its folders and links
// become folders and items in a new folder of the collection.

#include "app/message.h"
#include "gui/import/import_choosers.h"
#include "gui/import/import_commands.h"
#include "gui/import/import_messages.h"
#include "gui/import/import_progress_window.h"
#include "gui/views/folder_target.h"
#include "import/netscape_importer.h"

void CImportCommands::ImportNetscape() {
  std::string destinationRel;
  if (!m_folders.NewFolderWithDialog("ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します", "ネットスケープのブックマーク",
                                     destinationRel))
    return;

  BKNetscapeImporter importer(destinationRel, m_doc);
  importer.KeepRecord(m_strRecordDir);

  // Not found leaves the proposal empty; the chooser then starts blank.
  std::string proposal;
  BKNetscapeImporter::FindBookmarkFile(proposal);
  // A cancel keeps the new, empty folder.
  const std::string file = BKBookmarkFileChooser()(m_pOwner, proposal);
  if (file.empty()) return;

  bool read;
  {
    BKImportProgressWindow progress(m_pOwner, "ﾌﾞｯｸﾏｰｸ移行中...");
    const BKImportCounts& counts = importer.Counts();
    importer.SetProgress(progress.Hook("KiB", [&counts] {
      return "ﾌｫﾙﾀﾞ " + std::to_string(counts.m_nFolders) + "  ﾘﾝｸ " +
             std::to_string(counts.m_nItems + counts.m_nKept);
    }));
    importer.SetStopCheck([&progress] { return progress.Cancelled(); });
    read = progress.Run([&importer, &file] { return importer.Import(file); });
  }
  if (importer.Stopped()) {
    // Stopped by the user: what was made stays and shows, and the user learns
    // how much that is and how to finish it.
    m_folders.RefreshFolders();
    BKMessageBox(
        BKImportStoppedMessage(file, destinationRel, importer.Counts().m_nItems, m_strHome));
    return;
  }
  const BKImportCounts& counts = importer.Counts();
  if (read && counts.m_nFailed == 0 && counts.m_nItems + counts.m_nKept > 0) {
    BKMessageBox("ﾌﾞｯｸﾏｰｸの移行に成功しました");
  } else {
    // What was made before a failure stays on disk. The folders and links
    // that could not be written have each been told by the store, but for
    // those too large to be an item, which the message counts.
    BKMessageBox(BKImportFailedMessage(counts));
  }
  // A file read to its end made whatever could be made: show it. After a read
  // error the tree stays as it was until the next rebuild.
  if (read) m_folders.RefreshFolders();
}
