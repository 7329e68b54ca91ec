/*
 * Turns the document's flat folder list into a tree and treats the selected node as the current
 * folder. Nodes carry no path of their own: it is rebuilt from the labels of a node and its
 * ancestors when needed, so labels must match the folder names on disk. A changed selection goes
 * through ShowSelectionInList, which reports it by way of the document. Creating a folder changes
 * the disk first and the tree second; deleting takes the node out first and rebuilds the tree if
 * the document fails to delete.
 */
#include "gui/views/tree_view.h"

#include <algorithm>

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/message.h"
#include "gui/views/folder_prop_dlg.h"
#include "gui/views/list_view.h"
#include "gui/views/new_folder_dlg.h"
#include "gui/views/popup_menus.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/icons.h"
#include "store/folder_commands.h"

wxBEGIN_EVENT_TABLE(CFriendTreeView, wxTreeCtrl)
  EVT_TREE_SEL_CHANGING(wxID_ANY, CFriendTreeView::OnSelChanging)
  EVT_TREE_SEL_CHANGED(wxID_ANY, CFriendTreeView::OnSelChanged)
  EVT_TREE_BEGIN_LABEL_EDIT(wxID_ANY, CFriendTreeView::OnBeginLabelEdit)
  EVT_TREE_END_LABEL_EDIT(wxID_ANY, CFriendTreeView::OnEndLabelEdit)
  EVT_TREE_BEGIN_DRAG(wxID_ANY, CFriendTreeView::OnBeginDrag)
  EVT_TREE_END_DRAG(wxID_ANY, CFriendTreeView::OnEndDrag)
  EVT_MOTION(CFriendTreeView::OnMouseMove)
  EVT_CONTEXT_MENU(CFriendTreeView::OnContextMenu)
wxEND_EVENT_TABLE()

namespace {

// Positions in the image list, so they must follow the order of the ids that OnInitialUpdate gives
// to BKMakeImageList.
enum { kImageFolder = 0, kImageFolderOpen = 1, kImageRoot = 2, kImageUpdated = 3 };
const wchar_t* const kUpdatedPages = L"更新されたページ";

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// A key that stands for a menu command goes the menu's way, through the frame's
// table, so its rule and its question are the menu's.
void SendCommand(wxWindow* from, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(from);
  // Handled before this returns, so a delete started by a key may already have removed the
  // selected node by then.
  wxGetTopLevelParent(from)->ProcessWindowEvent(event);
}

}  // namespace

CFriendTreeView::CFriendTreeView(wxWindow* parent, CBKDoc& doc)
    : wxTreeCtrl(
          parent, wxID_ANY, wxDefaultPosition, wxSize(200, 100),
          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE | wxTR_HIDE_ROOT),
      m_doc(doc) {
  // Paired with RemoveView in the destructor; the document is held by reference and must outlive
  // this view.
  m_doc.AddView(this);
  Bind(wxEVT_KEY_DOWN, &CFriendTreeView::OnKeyDown, this);
}

CFriendTreeView::~CFriendTreeView() { m_doc.RemoveView(this); }

void CFriendTreeView::OnInitialUpdate() {
  // AssignImageList hands the list over to the control, which deletes it; SetImageList would leave
  // that to this class.
  AssignImageList(BKMakeImageList({200, 201, 202, 301}, 16));
  // The view names itself as sender because OnUpdate ignores a call without one.
  OnUpdate(this, 0, {});
}

void CFriendTreeView::OnUpdate(BKDocObserver* sender, long, const std::vector<std::string>&) {
  if (!sender) return;
  DeleteAllItems();
  // Two nodes at the top: the tree's own root stays hidden above them.
  AddRoot(wxString());
  // Must be stored before any folder is inserted: GetBookMarkItem takes the first top-level node
  // that is not this one for the collection, and InsertFolderItem relies on that answer.
  m_hUpdatedPages = AppendItem(GetRootItem(), kUpdatedPages, kImageUpdated, kImageUpdated);
  SetItemImage(m_hUpdatedPages, kImageUpdated, wxTreeItemIcon_SelectedExpanded);
  std::vector<std::string> folders;
  if (!m_doc.GetAllFolders(folders)) return;

  // `last` is the node just inserted and `parent` the one it hangs under. For BookMark,
  // BookMark\A, BookMark\A\B, BookMark\C the depths are 0, 1, 2, 1: A goes under BookMark, B under
  // A, and for C one step up from A gives BookMark again. This needs a list in which each folder
  // comes before its subfolders.
  wxTreeItemId parent, last;
  size_t prevDepth = 0;
  for (const std::string& entry : folders) {
    size_t depth = std::count(entry.begin(), entry.end(), '\\');
    std::string name = entry.substr(entry.rfind('\\') + 1);  // npos + 1 == 0: the whole entry
    if (depth == 0) {
      parent = InsertFolderItem(wxTreeItemId(), name, BK_NODE_ROOT);
      last = parent;
    } else {
      if (depth > prevDepth) {
        parent = last;  // the list goes down one level at a time
      } else {
        // Climbs one level for each level the depth fell; at equal depth it does not run, and the
        // new node becomes a sibling of the last one.
        for (size_t up = depth; up < prevDepth && parent.IsOk(); ++up)
          parent = GetItemParent(parent);
      }
      last = InsertFolderItem(parent, name, BK_NODE_FOLDER);
    }
    prevDepth = depth;
  }
  // The toolkit's tree makes a new root the selection without telling anyone;
  // a rebuilt tree has no current folder until the user picks one.
  Unselect();
}

// An invalid parent asks for the top-level collection node, which can exist once; any other parent
// gets the node as its last child. The result is invalid when nothing was inserted.
wxTreeItemId CFriendTreeView::InsertFolderItem(const wxTreeItemId& parent, const std::string& text,
                                               BKNodeKind kind) {
  int image = kind == BK_NODE_ROOT ? kImageRoot : kImageFolder;
  int selImage = kind == BK_NODE_ROOT ? kImageRoot : kImageFolderOpen;
  wxString label = wxString::FromUTF8(text);
  wxTreeItemId node;
  if (!parent.IsOk()) {
    // One collection; a second top-level entry would be a broken list.
    if (GetBookMarkItem().IsOk() || !GetRootItem().IsOk()) return wxTreeItemId();
    node = AppendItem(GetRootItem(), label, image, selImage);
  } else {
    node = AppendItem(parent, label, image, selImage);
  }
  // Without it an expanded selected folder falls back to the closed picture.
  if (node.IsOk()) SetItemImage(node, selImage, wxTreeItemIcon_SelectedExpanded);
  return node;
}

// Gives the same invalid id for no selection and for the updated pages; SelectedFolder is the one
// that tells these two apart.
wxTreeItemId CFriendTreeView::GetSelectedFolderPath(std::string& path) const {
  wxTreeItemId node = GetSelection();
  if (IsUpdatedPages(node)) return wxTreeItemId();
  if (node.IsOk()) path = GetFolderPath(node);
  return node;
}

BKSelected CFriendTreeView::SelectedFolder(std::string& path) const {
  const wxTreeItemId node = GetSelection();
  if (!node.IsOk()) return BKSelected::nothing;
  if (IsUpdatedPages(node)) return BKSelected::updatedPages;
  path = GetFolderPath(node);
  return BKSelected::folder;
}

wxTreeItemId CFriendTreeView::GetBookMarkItem() const {
  const wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return wxTreeItemId();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(root, cookie); c.IsOk(); c = GetNextChild(root, cookie))
    if (c != m_hUpdatedPages) return c;
  return wxTreeItemId();
}

// The hint tells the list what to gather: a folder's path goes along as the single string, while
// the updated pages need none.
bool CFriendTreeView::ShowSelectionInList() {
  if (IsUpdatedPages(GetSelection())) {
    m_doc.UpdateAllViews(this, CFriendListView::HINT_UPDATED_PAGES, {});
    return true;
  }
  std::string path;
  if (!GetSelectedFolderPath(path).IsOk()) return false;
  m_doc.UpdateAllViews(this, CFriendListView::HINT_FOLDER, {path});
  return true;
}

// The result of GetParentPath is not looked at, so the node must be valid; the callers here check
// that first.
std::string CFriendTreeView::GetFolderPath(const wxTreeItemId& node) const {
  std::string path;
  GetParentPath(path, node);
  return path + Utf8(GetItemText(node));
}

// Walks upwards and puts each label in front: for B in BookMark\A, an empty text becomes "A\" and
// then "BookMark\A\". The hidden root is left out, so the top folder gets true with nothing added.
bool CFriendTreeView::GetParentPath(std::string& text, const wxTreeItemId& node) const {
  if (!node.IsOk()) return false;
  for (wxTreeItemId up = GetItemParent(node); up.IsOk() && up != GetRootItem();
       up = GetItemParent(up))
    text = Utf8(GetItemText(up)) + "\\" + text;
  return true;
}

// The flag is up just while the base class does its idle work, so OnSelChanging can tell the
// toolkit's own selection from one made by the user or by SelectItem.
void CFriendTreeView::OnInternalIdle() {
  m_bInIdle = true;
  wxTreeCtrl::OnInternalIdle();
  m_bInIdle = false;
}

void CFriendTreeView::OnSelChanging(wxTreeEvent& event) {
  // Only the user and the program's own commands choose the current folder.
  if (m_bInIdle)
    event.Veto();
  else
    event.Skip();
}

void CFriendTreeView::OnSelChanged(wxTreeEvent&) { ShowSelectionInList(); }

// Keys not handled here, including F2 or Delete with a modifier, must be skipped, or the tree's
// own keyboard navigation would stop working.
void CFriendTreeView::OnKeyDown(wxKeyEvent& event) {
  if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_F2) {
    if (GetSelection().IsOk()) EditLabel(GetSelection());  // the label edit refuses what it must
    return;
  }
  if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_DELETE) {
    SendCommand(this, ID_FOLDER_DELETE);
    return;
  }
  event.Skip();
}

wxTreeItemId CFriendTreeView::CreateFolderWithDialog(const std::string& caption,
                                                     const std::string& proposal) {
  CNewFolderDlg dlg(wxGetTopLevelParent(this));
  dlg.m_strCaption = caption;
  dlg.m_strName = proposal;
  if (dlg.ShowModal() != wxID_OK) return wxTreeItemId();
  const std::string name = dlg.m_strName;
  // The name is judged before the selection is read; reading it says nothing.
  if (!BKCheckFolderName(name)) return wxTreeItemId();
  std::string path;
  wxTreeItemId parent = GetSelectedFolderPath(path);
  // Nothing selected and the updated pages both end here, so the new folder then goes directly
  // under the collection.
  if (!parent.IsOk()) {
    path = "BookMark";
    parent = GetBookMarkItem();
  }
  // The node is added only after the store reports success, so a refused folder never shows up in
  // the tree.
  if (BKCreateChildFolder(m_doc, path, name) != BKFolderResult::done) return wxTreeItemId();
  wxTreeItemId node = InsertFolderItem(parent, name, BK_NODE_FOLDER);
  if (node.IsOk()) {
    EnsureVisible(node);
    // Selecting the node also raises OnSelChanged, which makes the new folder the one shown in the
    // list.
    SelectItem(node);
  }
  return node;
}

bool CFriendTreeView::NewFolderWithDialog(const std::string& caption, const std::string& proposal,
                                          std::string& path) {
  const wxTreeItemId node = CreateFolderWithDialog(caption, proposal);
  if (!node.IsOk()) return false;
  path = GetFolderPath(node);
  return true;
}

void CFriendTreeView::NewFolder() {
  // CreateFolderWithDialog would fall back to the collection here; the command beeps instead of
  // creating a folder in a place the user did not pick.
  if (IsUpdatedPages(GetSelection())) return wxBell();
  CreateFolderWithDialog("新規ﾌｫﾙﾀﾞの作成", "新しいフォルダ");
}

void CFriendTreeView::DeleteFolder() {
  if (IsUpdatedPages(GetSelection())) return wxBell();
  std::string path;
  wxTreeItemId node = GetSelectedFolderPath(path);
  if (!node.IsOk()) {
    BKMessageBox("削除するﾌｫﾙﾀﾞが選択されいません");
    return;
  }
  if (BKMessageBox(path + "に含まれる全てのﾌｫﾙﾀﾞとｱｲﾃﾑを削除します", BKIcon::question,
                   BKButtons::yesNo) != BKAnswer::yes)
    return;
  // The selection moves to the parent, whose items the list then shows.
  wxTreeItemId parent = GetItemParent(node);
  // The path and the parent are read before this, because neither can be had from the node once it
  // is gone. Selecting the parent is left out for the top folder, whose parent is the hidden root.
  Delete(node);
  if (parent.IsOk() && parent != GetRootItem()) SelectItem(parent);
  if (!m_doc.DeleteFolder(path)) {
    // The folder is still on disk (refused, or kept at the user's answer):
    // the tree shows it again.
    OnUpdate(this, 0, {});
    BKMessageBox(path + "は削除できませんでした");
  }
}

void CFriendTreeView::ShowFolderProperties() {
  std::string path;
  // Beeps for the updated pages as well as for an empty selection, since neither yields a folder
  // path.
  if (!GetSelectedFolderPath(path).IsOk()) {
    wxBell();
    return;
  }
  BKFolderInfo info;
  if (!m_doc.GetFolderInfo(path, info)) {
    BKMessageBox("情報取得中にｴﾗｰが発生しました");
    return;
  }
  CFolderPropDlg dlg(wxGetTopLevelParent(this));
  dlg.SetFolderInfo(info);
  dlg.ShowModal();
}

void CFriendTreeView::OnContextMenu(wxContextMenuEvent& event) {
  wxMenu* menu = BKCreateTreePopup();
  wxPoint at = event.GetPosition();
  // A menu opened from the keyboard has no position; wxDefaultPosition is passed on unconverted,
  // and wx then uses the mouse pointer's place. PopupMenu returns after the menu has closed and
  // does not take ownership, hence the delete.
  PopupMenu(menu, at == wxDefaultPosition ? at : ScreenToClient(at));
  delete menu;
}
