#include "gui/views/item_drag.h"

#include <vector>

#include <wx/dataobj.h>
#include <wx/utils.h>

#include "app/message.h"
#include "gui/views/list_view.h"
#include "gui/views/tree_view.h"
#include "store/ascii_case.h"
#include "store/folder_walk.h"
#include "store/item.h"
#include "store/item_rename.h"

namespace {

// The list's items on their way; what they are the list's selection says.
const wxDataFormat& ItemsFormat() {
  static const wxDataFormat format(wxString(L"application/x-veldrin-items"));
  return format;
}

// The title of the folder's item file that carries title, letter case not
// counting; empty when none does.
std::string TitleIn(const CBKDoc& doc, const std::string& folderRel, const std::string& title) {
  std::string full;
  doc.FullPath(folderRel, full);
  std::vector<BKDirEntry> entries;
  BKListDir(full, entries);
  for (const BKDirEntry& entry : entries) {
    if (!entry.m_bRegular || !BKHasUrlExtension(entry.m_strName)) continue;
    const std::string name = entry.m_strName.substr(0, entry.m_strName.size() - 4);
    if (BKEqualsNoCase(name, title)) return name;
  }
  return {};
}

// One item to the folder `to`; false when it stayed (declined, or a message said why).
bool MoveItem(const CBKDoc& doc, const std::string& from, const std::string& title,
              const std::string& to, bool copy) {
  const std::string same = TitleIn(doc, to, title);
  if (!same.empty() && BKMessageBox("同名のアイテムが存在します。上書きしますか？",
                                    BKIcon::information, BKButtons::okCancel) != BKAnswer::ok)
    return false;
  // Written before the old file goes, so a failure loses nothing.
  std::string bytes;
  if (!BKReadItemFile(doc.ItemFullPath(from + "\\" + title), bytes) ||
      !BKWriteItemFile(doc.ItemFullPath(to + "\\" + title), bytes))
    return false;
  if (!same.empty()) BKRemoveReplacedItem(doc, to, same, title);
  return copy || doc.DeleteItem(from + "\\" + title);
}

// The folder node at a point of the tree; none over no node or the updated pages.
wxTreeItemId FolderAt(const CFriendTreeView& tree, wxCoord x, wxCoord y) {
  int flags = 0;
  const wxTreeItemId node = tree.HitTest(wxPoint(x, y), flags);
  if (!node.IsOk() || !(flags & wxTREE_HITTEST_ONITEM) || tree.IsUpdatedPages(node)) return {};
  return node;
}

}  // namespace

bool CFriendListView::DropSelectedItems(const std::string& folder, bool copy) {
  if (GetFirstSelected() < 0) return false;
  bool changed = false;
  for (const BKFolderSelection& group : GetFolderSelections()) {
    // Items dropped onto the folder they are in stay as they are.
    if (!group.m_selection.m_bHasFolder || group.m_selection.m_strFolder == folder) continue;
    for (const std::string& title : group.m_selection.m_titles)
      changed = MoveItem(m_doc, group.m_selection.m_strFolder, title, folder, copy) || changed;
  }
  // Moved items leave these rows; a copy changes nothing that is shown.
  if (changed && !copy) {
    std::string shown;
    if (m_bUpdatedPages)
      OnUpdate(nullptr, HINT_UPDATED_PAGES, {});
    else if (GetCurrentFolderPath(shown))
      OnUpdate(nullptr, HINT_FOLDER, {shown});
  }
  return changed;
}

CItemDropTarget::CItemDropTarget(CFriendTreeView& tree, CFriendListView& list)
    : wxDropTarget(new wxCustomDataObject(ItemsFormat())), m_tree(tree), m_list(list) {}

void CItemDropTarget::Highlight(const wxTreeItemId& node) {
  if (m_hHighlighted == node) return;
  if (m_hHighlighted.IsOk()) m_tree.SetItemDropHighlight(m_hHighlighted, false);
  m_hHighlighted = node;
  if (node.IsOk()) m_tree.SetItemDropHighlight(node, true);
}

wxDragResult CItemDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult def) {
  const wxTreeItemId node = FolderAt(m_tree, x, y);
  Highlight(node);
  if (!node.IsOk()) return wxDragNone;
  return def == wxDragCopy ? wxDragCopy : wxDragMove;
}

void CItemDropTarget::OnLeave() { Highlight({}); }

wxDragResult CItemDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def) {
  Highlight({});
  if (!GetData()) return wxDragNone;
  return Drop(x, y, def);
}

wxDragResult CItemDropTarget::Drop(wxCoord x, wxCoord y, wxDragResult def) {
  const wxTreeItemId node = FolderAt(m_tree, x, y);
  if (!node.IsOk()) {
    wxBell();
    return wxDragNone;
  }
  std::string folder = m_tree.GetItemText(node).utf8_string();
  m_tree.GetParentPath(folder, node);
  const bool copy = def == wxDragCopy;
  // After the drag has let go of the pointer: the drop may ask a question.
  CFriendListView& list = m_list;
  m_tree.CallAfter([&list, folder, copy] { list.DropSelectedItems(folder, copy); });
  return copy ? wxDragCopy : wxDragMove;
}

void BKConnectItemDrag(CFriendTreeView& tree, CFriendListView& list) {
  tree.SetDropTarget(new CItemDropTarget(tree, list));
  list.Bind(wxEVT_LIST_BEGIN_DRAG, [&list](wxListEvent&) {
    if (list.GetFirstSelected() < 0) return;
    // The URLs too, one a line, for a program that takes text.
    wxString urls;
    for (long row = list.GetFirstSelected(); row >= 0; row = list.GetNextSelected(row))
      urls << (urls.empty() ? L"" : L"\n") << wxString::FromUTF8(list.GetRow(row).m_item.m_strURL);
    wxDataObjectComposite data;
    data.Add(new wxCustomDataObject(ItemsFormat()), true);
    data.Add(new wxTextDataObject(urls));
    wxDropSource source(data, &list);
    source.DoDragDrop(wxDrag_AllowMove);
  });
}
