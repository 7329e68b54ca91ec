#pragma once
// A main window over a temporary collection, driven the way the menus drive
// it, with helpers to find tree nodes by their texts, read the list's rows and
// see the whole tree and the whole disk as path lists.

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/message.h"
#include "gui/app/main_frame.h"
#include "gui/gui_test_support.h"
#include "gui/survey/survey_commands.h"
#include "gui/views/list_view.h"
#include "gui/views/tree_view.h"
#include "gui/widgets/command_ids.h"
#include "store/item.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

class BKMainWindowFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    delete m_pFrame;
    BKGuiTest::Pump();
    BKGuiTest::ModalHandler() = nullptr;
  }

  void MakeFolders(std::initializer_list<const char*> rels) {
    for (const char* rel : rels) m_home.MakeDir(std::string("Data/BookMark/") + rel);
  }
  void WriteItem(const std::string& folderRel, const std::string& title, const std::string& url,
                 int target = 1, BKDateTime update = {}) {
    BKItem item;
    item.m_strTitle = title;
    item.m_strURL = url;
    item.m_bSearchTaisyo = target;
    item.m_stLastUpdate = update;
    ASSERT_TRUE(m_doc.WriteItem(folderRel + "\\" + title, item));
  }
  void Open() {
    m_pFrame = new CMainFrame(m_paths);
    m_pFrame->Bind(BK_EVT_SURVEY_ENDED, [this](wxCommandEvent& event) {
      ++m_nSurveysEnded;
      event.Skip();
    });
    m_pFrame->Show();
    BKGuiTest::Pump();
  }
  CFriendTreeView* Tree() { return m_pFrame->GetTreeView(); }
  CFriendListView* List() { return m_pFrame->GetListView(); }

  wxTreeItemId Child(const wxTreeItemId& parent, const std::string& name) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = Tree()->GetFirstChild(parent, cookie); c.IsOk();
         c = Tree()->GetNextChild(parent, cookie))
      if (Tree()->GetItemText(c).utf8_string() == name) return c;
    return wxTreeItemId();
  }
  // The node reached from the root by the names in `path` ("A/B"; "" is the root).
  wxTreeItemId Node(const std::string& path) {
    wxTreeItemId node = Tree()->GetBookMarkItem();
    for (size_t start = 0; node.IsOk() && start < path.size();) {
      size_t end = std::min(path.find('/', start), path.size());
      node = Child(node, path.substr(start, end - start));
      start = end + 1;
    }
    return node;
  }
  std::vector<std::string> Children(const wxTreeItemId& parent) {
    std::vector<std::string> names;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = Tree()->GetFirstChild(parent, cookie); c.IsOk();
         c = Tree()->GetNextChild(parent, cookie))
      names.push_back(Tree()->GetItemText(c).utf8_string());
    return names;
  }
  // Every node as its folder path, in tree order.
  std::vector<std::string> TreePaths() {
    std::vector<std::string> paths;
    AddPaths(Tree()->GetBookMarkItem(), "", paths);
    return paths;
  }
  // Every folder on disk, in the store's order (the order of a rebuilt tree).
  std::vector<std::string> DiskPaths() {
    std::vector<std::string> folders;
    m_doc.GetAllFolders(folders);
    return folders;
  }
  std::string SelectedPath() {
    std::string path;
    Tree()->GetSelectedFolderPath(path);
    return path;
  }
  void Select(const wxTreeItemId& node) {
    Tree()->SelectItem(node);
    BKGuiTest::Pump();
  }
  bool IsDir(const std::string& belowBookMark) {
    return std::filesystem::is_directory(m_home.BookMark() + "/" + belowBookMark);
  }

  std::string Cell(long row, int col) { return List()->GetItemText(row, col).utf8_string(); }
  int Image(long row) {
    wxListItem info;
    info.SetId(row);
    info.SetMask(wxLIST_MASK_IMAGE);
    List()->GetItem(info);
    return info.GetImage();
  }

  // Delivers a menu command the way the menu bar does: to the frame, which routes it.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(event);
    BKGuiTest::Pump();
  }
  // Delivers a survey command and waits for the run it starts to end.
  void Survey(int id) {
    const int before = m_nSurveysEnded;
    Command(id);
    EXPECT_TRUE(WaitForSurveyEnd(before));
  }
  // Runs the event loop until more than `before` survey runs have ended.
  bool WaitForSurveyEnd(int before) {
    const bool ended = BKGuiTest::RunUntil([this, before] { return m_nSurveysEnded > before; });
    BKGuiTest::Pump();
    return ended;
  }
  // The survey's progress window while it is open.
  static wxWindow* ProgressWindow() {
    for (wxWindow* w : wxTopLevelWindows)
      if (w->GetLabel() == L"調査中..." && !w->IsBeingDeleted()) return w;
    return nullptr;
  }
  // A click on the progress window's ｷｬﾝｾﾙ.
  static void ClickCancel(wxWindow* progress) {
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(progress->FindWindow(wxID_CANCEL));
    progress->GetEventHandler()->ProcessEvent(click);
  }
  // Whether the menu would show the command enabled.
  bool Enabled(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(event);
    return !event.GetSetEnabled() || event.GetEnabled();
  }
  void FocusPane(wxWindow* pane) {
    // F6 is the user's way; the frame tracks which pane is active.
    for (int i = 0; i < 2 && m_pFrame->GetActivePane() != pane; ++i) Command(ID_NEXT_PANE);
    ASSERT_EQ(m_pFrame->GetActivePane(), pane);
  }

  BKTempHome m_home;
  BKPaths m_paths = m_home.Paths();  // as start-up hands them to the window
  BKMessageRecorder m_messages;
  CBKDoc m_doc{m_home.DataDir()};
  CMainFrame* m_pFrame = nullptr;
  int m_nSurveysEnded = 0;

 private:
  void AddPaths(const wxTreeItemId& node, const std::string& prefix,
                std::vector<std::string>& paths) {
    if (!node.IsOk()) return;
    std::string path = prefix + Tree()->GetItemText(node).utf8_string();
    paths.push_back(path);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = Tree()->GetFirstChild(node, cookie); c.IsOk();
         c = Tree()->GetNextChild(node, cookie))
      AddPaths(c, path + "\\", paths);
  }
};
