#pragma once
// A main window over a temporary collection, with helpers to find tree nodes
// by their texts and to see the whole tree and the whole disk as path lists.

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/gui/main_frame.h"
#include "app/message.h"
#include "gui/gui_test_support.h"
#include "support/temp_home.h"
#include "views/tree_view.h"

class BKTreeFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    delete m_pFrame;
    BKGuiTest::Pump();
    BKGuiTest::ModalHandler() = nullptr;
  }

  void MakeFolders(std::initializer_list<const char*> rels) {
    for (const char* rel : rels) m_home.MakeDir(std::string("Data/BookMark/") + rel);
  }
  void Open() {
    m_pFrame = new CMainFrame;
    m_pFrame->Show();
    BKGuiTest::Pump();
  }
  CFriendTreeView* Tree() { return m_pFrame->GetTreeView(); }

  // The node reached from the root by the names in `path` ("A/B"; "" is the root).
  wxTreeItemId Node(const std::string& path) {
    wxTreeItemId node = Tree()->GetRootItem();
    size_t start = 0;
    while (node.IsOk() && start < path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      std::string name = path.substr(start, end - start);
      wxTreeItemIdValue cookie;
      wxTreeItemId c = Tree()->GetFirstChild(node, cookie);
      while (c.IsOk() && Tree()->GetItemText(c).utf8_string() != name)
        c = Tree()->GetNextChild(node, cookie);
      node = c;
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
    AddPaths(Tree()->GetRootItem(), "", paths);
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
  // Delivers a menu command the way the menu bar does: to the frame.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(event);
    BKGuiTest::Pump();
  }
  bool IsDir(const std::string& belowBookMark) {
    return std::filesystem::is_directory(m_home.BookMark() + "/" + belowBookMark);
  }

  BKTempHome m_home;
  BKMessageRecorder m_messages;
  CBKDoc m_doc;
  CMainFrame* m_pFrame = nullptr;

 private:
  void AddPaths(const wxTreeItemId& node, const std::string& prefix, std::vector<std::string>& paths) {
    if (!node.IsOk()) return;
    std::string path = prefix + Tree()->GetItemText(node).utf8_string();
    paths.push_back(path);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = Tree()->GetFirstChild(node, cookie); c.IsOk();
         c = Tree()->GetNextChild(node, cookie))
      AddPaths(c, path + "\\", paths);
  }
};
