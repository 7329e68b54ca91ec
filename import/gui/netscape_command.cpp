// Tools ▸ import of a Netscape-format bookmark file: its folders and links
// become folders and items in a new folder of the collection.

#include "app/message.h"
#include "import/gui/import_choosers.h"
#include "import/netscape_importer.h"
#include "views/tree_view.h"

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

  if (importer.Import(file)) {
    BKMessageBox("ﾌﾞｯｸﾏｰｸの移行に成功しました");
    OnUpdate(this, 0, {});
  } else {
    // What was made before the failure stays on disk and shows at the next rebuild.
    BKMessageBox("ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました");
  }
}
