#include "gui/app/screenshots.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include "gui/app/about_dlg.h"
#include "gui/app/main_frame.h"
#include "app/message.h"
#include "gui/import/favorites_folder_dlg.h"
#include "gui/survey/credentials_dlg.h"
#include "gui/import/import_messages.h"
#include "gui/widgets/progress_dlg.h"
#include "gui/survey/settings_dlg.h"
#include "gui/views/change_dlg.h"
#include "gui/views/folder_prop_dlg.h"
#include "gui/views/item_drag.h"
#include "gui/views/item_prop_dlg.h"
#include "gui/views/list_view.h"
#include "gui/views/new_folder_dlg.h"
#include "gui/views/new_item_dlg.h"
#include "gui/views/tree_view.h"

namespace {

// Lets the windows lay themselves out and paint.
void Settle() {
  for (int i = 0; i < 15; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(20);
  }
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Xvfb keeps its screen in an XWD file when started with -fbdir: reading that
// shows exactly what is on the screen, which a screen DC under GTK 3 does not.
bool ReadFramebuffer(const char* path, const wxRect& r, wxImage& image) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  std::vector<unsigned char> data;
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  fclose(f);
  if (data.size() < 100) return false;
  auto field = [&](int i) { return BigEndian32(&data[4 * i]); };
  uint32_t headerSize = field(0), width = field(4), height = field(5), lsb = field(7) == 0;
  uint32_t bpp = field(11), stride = field(12), colors = field(19);
  size_t offset = headerSize + size_t(colors) * 12;
  if (bpp != 32 || !lsb || offset + size_t(stride) * height > data.size()) return false;
  wxRect clip = r.Intersect(wxRect(0, 0, int(width), int(height)));
  if (clip.IsEmpty()) return false;
  image.Create(clip.width, clip.height);
  for (int y = 0; y < clip.height; ++y) {
    const unsigned char* row = &data[offset + size_t(clip.y + y) * stride + size_t(clip.x) * 4];
    for (int x = 0; x < clip.width; ++x)
      image.SetRGB(x, y, row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
  return true;
}

// Xvfb's framebuffer file (-fbdir) when given; else the pictures come from a screen DC.
std::string g_strFramebuffer;

void Save(wxWindow* window, const wxString& dir, const wxString& name) {
  window->Raise();
  window->Update();
  Settle();
  wxRect r = window->GetScreenRect();
  wxFileName file(dir, name, L"png");
  wxImage image;
  if (!g_strFramebuffer.empty() && ReadFramebuffer(g_strFramebuffer.c_str(), r, image)) {
    if (!image.SaveFile(file.GetFullPath(), wxBITMAP_TYPE_PNG))
      fprintf(stderr, "screenshot %s not saved\n", file.GetFullPath().utf8_str().data());
    return;
  }
  wxBitmap bitmap(r.GetWidth(), r.GetHeight(), 24);
  {
    wxScreenDC screen;
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, r.GetWidth(), r.GetHeight(), &screen, r.GetX(), r.GetY());
  }
  if (!bitmap.SaveFile(file.GetFullPath(), wxBITMAP_TYPE_PNG))
    fprintf(stderr, "screenshot %s not saved\n", file.GetFullPath().utf8_str().data());
}

// Shows a dialog without its modal loop, saves it and closes it.
void SaveDialog(wxDialog& dlg, const wxString& dir, const wxString& name) {
  // Without a window manager nobody places the dialog: put it where it is sure to be.
  dlg.Move(0, 0);
  dlg.Show();
  Save(&dlg, dir, name);
  dlg.Hide();
}

// Message boxes are modal inside the code that asks; this hook saves each one
// instead of waiting for an answer.
class CScreenshotHook : public wxModalDialogHook {
 public:
  explicit CScreenshotHook(const wxString& dir) : m_strDir(dir) {}
  wxString m_strName;

 protected:
  int Enter(wxDialog* dialog) override {
    // The generic message box enters twice (its own ShowModal, then the base's).
    if (m_nDepth++ > 0) return wxID_NONE;
    // The generic message box builds its controls inside ShowModal: save it
    // from within its own modal loop, then close it.
    wxString dir = m_strDir, name = m_strName;
    wxTheApp->CallAfter([dialog, dir, name] {
      dialog->Move(0, 0);
      Save(dialog, dir, name);
      dialog->EndModal(wxID_CANCEL);
    });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override { --m_nDepth; }

 private:
  wxString m_strDir;
  int m_nDepth = 0;
};

// The first folder below BookMark that holds items, else BookMark.
void SelectSampleFolder(CFriendTreeView* tree) {
  wxTreeItemId root = tree->GetBookMarkItem();
  if (!root.IsOk()) return;
  tree->ExpandAll();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(root, cookie); c.IsOk();
       c = tree->GetNextChild(root, cookie)) {
    tree->SelectItem(c);
    if (static_cast<CMainFrame*>(wxGetTopLevelParent(tree))->GetListView()->GetItemCount() > 0)
      return;
  }
  tree->SelectItem(root);
}

void TakeAll(CMainFrame* frame, const wxString& dir) {
  wxImage::AddHandler(new wxPNGHandler);
  CFriendTreeView* tree = frame->GetTreeView();
  SelectSampleFolder(tree);
  tree->SetFocus();
  Save(frame, dir, L"main_window");

  std::string path;
  tree->GetSelectedFolderPath(path);
  {
    CNewFolderDlg dlg(frame);
    dlg.m_strName = "新しいフォルダ";
    SaveDialog(dlg, dir, L"new_folder");
  }
  {
    BKFolderInfo info;
    frame->GetDocument().GetFolderInfo(path, info);
    CFolderPropDlg dlg(frame);
    dlg.SetFolderInfo(info);
    SaveDialog(dlg, dir, L"folder_properties");
  }
  {
    CNewItemDlg dlg(frame);
    dlg.m_strTitle = "新しいアイテム";
    SaveDialog(dlg, dir, L"new_item");
  }
  {
    CItemPropDlg dlg(frame);
    BKItemList items;
    if (frame->GetDocument().ReadFolderItems(path, items) && !items.empty()) {
      dlg.SetItem(items.front());
      time_t created = 0;
      std::string fullPath;
      uint32_t size = 0;
      if (frame->GetDocument().GetItemFileInfo(path + "\\" + items.front().m_strTitle, created,
                                               fullPath, size))
        dlg.SetFileInfo(created, fullPath, size);
    }
    SaveDialog(dlg, dir, L"item_properties");
  }
  {
    // Without a Wine prefix: the two-line instruction, at the home folder.
    CFavoritesFolderDlg dlg(
        frame, "ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸの場所が分かりません。\nﾌﾞｯｸﾏｰｸを指定して下さい", "");
    SaveDialog(dlg, dir, L"favorites_folder");
  }
  {
    CAboutDlg dlg(frame);
    SaveDialog(dlg, dir, L"about");
  }
  {
    CCredentialsDlg dlg(frame, "http://www.example.com/members/");
    SaveDialog(dlg, dir, L"credentials");
  }
  {
    CSettingsDlg dlg(frame, BKSurveySettings{});
    SaveDialog(dlg, dir, L"settings");
  }
  {
    const BKPageChange change{"http://www.example.com/news/",
                              {"会議は5月14日（月）に開催します。", "参加費: 1,000円"},
                              {"会議は5月15日（火）に開催します。", "参加費: 1,500円",
                               "当日はオンラインでも参加できます。"}};
    CChangeDlg dlg(frame, "ニュース", change);
    SaveDialog(dlg, dir, L"page_change");
  }
  {
    BKProgress progress;
    CProgressDlg dlg(progress, frame);
    dlg.Show();
    progress.SetProgress(45);
    progress.SetStatusLine("http://www.example.com/  サーバーに接続しています");
    if (dlg.GetWindow()) Save(dlg.GetWindow(), dir, L"progress");
    dlg.Destroy();
  }
  {
    // A bookmark-file import under way, then what it says after ｷｬﾝｾﾙ.
    BKProgress progress;
    CProgressDlg dlg(progress, frame, "ﾌﾞｯｸﾏｰｸ移行中...");
    dlg.Show();
    progress.SetProgress(37);
    progress.SetStatusLine("12288 / 33024 KiB\nﾌｫﾙﾀﾞ 412  ﾘﾝｸ 9297");
    if (dlg.GetWindow()) Save(dlg.GetWindow(), dir, L"import_progress");
    dlg.Destroy();
    CScreenshotHook hook(dir);
    hook.Register();
    hook.m_strName = L"import_cancelled";
    BKMessageBox(
        BKImportStoppedMessage("/home/user/bookmarks.html", "BookMark\\ブックマーク", 9297));
    hook.Unregister();
  }
  {
    CScreenshotHook hook(dir);
    hook.Register();
    hook.m_strName = L"message_question";
    BKMessageBox(path + "に含まれる全てのﾌｫﾙﾀﾞとｱｲﾃﾑを削除します", BKIcon::question,
                 BKButtons::yesNo);
    hook.m_strName = L"message_warning";
    BKMessageBox("削除するﾌｫﾙﾀﾞが選択されいません");
    hook.Unregister();
  }
  {
    // The tree after a folder was dragged onto another one.
    auto child = [tree](const wxTreeItemId& parent, const wchar_t* name) {
      wxTreeItemIdValue cookie;
      wxTreeItemId c = tree->GetFirstChild(parent, cookie);
      while (c.IsOk() && tree->GetItemText(c) != name) c = tree->GetNextChild(parent, cookie);
      return c;
    };
    wxTreeItemId root = tree->GetBookMarkItem();
    wxTreeItemId work = child(root, L"仕事"), news = child(root, L"ニュース");
    if (work.IsOk() && news.IsOk() && tree->DropFolder(work, news)) {
      tree->ExpandAll();
      Save(frame, dir, L"main_window_moved");
    }
  }
  {
    // The list sorted by update time, newest first, then two of its items over a folder of the
    // tree as a drag shows them.
    SelectSampleFolder(tree);
    CFriendListView* list = frame->GetListView();
    for (int click = 0; click < 2; ++click) {
      wxListEvent event(wxEVT_LIST_COL_CLICK, list->GetId());
      event.SetEventObject(list);
      event.m_col = CFriendListView::COL_UPDATE;
      list->ProcessWindowEvent(event);
    }
    Save(frame, dir, L"sorted_list");
    auto* target = dynamic_cast<CItemDropTarget*>(tree->GetDropTarget());
    wxTreeItemIdValue cookie;
    wxTreeItemId node = tree->GetFirstChild(tree->GetBookMarkItem(), cookie);
    while (node.IsOk() && node == tree->GetSelection())
      node = tree->GetNextChild(tree->GetBookMarkItem(), cookie);
    wxRect rect;
    if (target && list->GetItemCount() > 1 && node.IsOk() &&
        tree->GetBoundingRect(node, rect, true)) {
      list->Select(0);
      list->Select(1);
      target->OnDragOver(rect.x + rect.width / 2, rect.y + rect.height / 2, wxDragMove);
      Save(frame, dir, L"item_drag");
      target->OnLeave();
    }
  }
  frame->Close(true);
}

}  // namespace

void BKStartScreenshots(CMainFrame* frame, const wxString& dir, const std::string& framebuffer) {
  g_strFramebuffer = framebuffer;
  wxTheApp->CallAfter([frame, dir] { TakeAll(frame, dir); });
}
