// Tools ▸ import of a Netscape-format bookmark file: its folders and links
// become folders and items in a new folder of the collection.

#include "app/message.h"
#include "gui/import/import_choosers.h"
#include "gui/import/import_progress_window.h"
#include "import/netscape_importer.h"
#include "gui/views/tree_view.h"

void CFriendTreeView::OnImportNetscape(wxCommandEvent&) {
  wxTreeItemId destination =
      CreateFolderWithDialog("ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します", "ネットスケープのブックマーク");
  if (!destination.IsOk()) return;

  const std::string destinationRel = GetFolderPath(destination);
  BKNetscapeImporter importer(destinationRel, m_doc);

  // Not found leaves the proposal empty; the chooser then starts blank.
  std::string proposal;
  BKNetscapeImporter::FindBookmarkFile(proposal);
  // A cancel keeps the new, empty folder.
  const std::string file = BKBookmarkFileChooser()(this, proposal);
  if (file.empty()) return;

  bool read;
  {
    BKImportProgressWindow progress(wxGetTopLevelParent(this), "ﾌﾞｯｸﾏｰｸ移行中...");
    const BKImportCounts& counts = importer.Counts();
    importer.SetProgress(progress.Hook("KiB", [&counts] {
      return "ﾌｫﾙﾀﾞ " + std::to_string(counts.m_nFolders) + "  ﾘﾝｸ " +
             std::to_string(counts.m_nItems + counts.m_nKept);
    }));
    read = importer.Import(file);
  }
  if (importer.Stopped()) {
    // Stopped by the user: what was made stays and shows, without a message.
    OnUpdate(this, 0, {});
    return;
  }
  if (read && importer.Counts().m_nFailed == 0) {
    BKMessageBox("ﾌﾞｯｸﾏｰｸの移行に成功しました");
  } else {
    // What was made before a failure stays on disk. The folders and links
    // that could not be written have each been told by the store.
    BKMessageBox("ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました");
  }
  // A file read to its end made whatever could be made: show it. After a read
  // error the tree stays as it was until the next rebuild.
  if (read) OnUpdate(this, 0, {});
}
