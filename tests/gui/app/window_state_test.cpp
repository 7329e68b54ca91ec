// The window as the user left it comes back at the next start: size and
// position, splitter, column widths and the selected folder; what no longer
// fits the screen (or has gone) is left at its default.

#include <wx/display.h>
#include <wx/splitter.h>

#include "app/settings.h"
#include "gui/app/window_geometry.h"
#include "gui/main_window_fixture.h"

namespace {

class WindowStateTest : public BKMainWindowFixture {
 protected:
  void Reopen() {
    delete m_pFrame;
    m_pFrame = nullptr;
    BKGuiTest::Pump();
    Open();
  }
  void Put(const char* entry, const std::string& value) {
    ASSERT_TRUE(BKWriteProfileString(m_home.SettingsFile(), BK_WINDOW_SECTION, entry, value));
  }
  std::string Get(const char* entry) {
    std::string value;
    BKGetProfileString(m_home.SettingsFile(), BK_WINDOW_SECTION, entry, value);
    return value;
  }
};

TEST_F(WindowStateTest, WhatTheUserLeftComesBack) {
  MakeFolders({"A", "A/B", "C"});
  Open();
  const wxRect rect(60, 40, 900, 700);
  m_pFrame->SetSize(rect);
  m_pFrame->GetSplitter()->SetSashPosition(260);
  List()->SetColumnWidth(CFriendListView::COL_TITLE, 150);
  List()->SetColumnWidth(CFriendListView::COL_COMMENT, 333);
  Select(Node("A/B"));
  BKGuiTest::Pump();
  Reopen();

  EXPECT_EQ(m_pFrame->GetRect(), rect);
  EXPECT_EQ(m_pFrame->GetSplitter()->GetSashPosition(), 260);
  EXPECT_EQ(List()->GetColumnWidth(CFriendListView::COL_TITLE), 150);
  EXPECT_EQ(List()->GetColumnWidth(CFriendListView::COL_COMMENT), 333);
  EXPECT_EQ(List()->GetColumnWidth(CFriendListView::COL_TARGET), 60);
  EXPECT_EQ(SelectedPath(), "BookMark\\A\\B");
  EXPECT_EQ(Get("Folder"), "BookMark\\A\\B");
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(WindowStateTest, WhatNoLongerFitsIsLeftAtItsDefault) {
  MakeFolders({"A"});
  // Nothing saved: the default layout.
  Open();
  const wxSize defaultSize = m_pFrame->GetSize();
  const int defaultSash = m_pFrame->GetSplitter()->GetSashPosition();
  const int defaultTitle = List()->GetColumnWidth(CFriendListView::COL_TITLE);
  delete m_pFrame;
  m_pFrame = nullptr;
  BKGuiTest::Pump();

  // A position on a screen no longer attached: the size is kept, the window is on screen.
  Put("Left", "3000");
  Put("Top", "20");
  Put("Width", "800");
  Put("Height", "600");
  Put("Maximized", "0");
  Put("Splitter", "5000");        // beyond the window
  Put("ColumnWidths", "2,x,50");  // too narrow, not a number: the default stays
  Put("Folder", "BookMark\\Gone");
  Open();
  const wxRect screen = wxDisplay(0u).GetClientArea();
  EXPECT_EQ(m_pFrame->GetSize(), wxSize(800, 600));
  EXPECT_TRUE(screen.Contains(m_pFrame->GetRect())) << m_pFrame->GetPosition().x;
  EXPECT_EQ(m_pFrame->GetSplitter()->GetSashPosition(), defaultSash);
  EXPECT_EQ(List()->GetColumnWidth(CFriendListView::COL_TITLE), defaultTitle);
  EXPECT_EQ(SelectedPath(), "BookMark");  // the folder a new window starts on
  delete m_pFrame;
  m_pFrame = nullptr;
  BKGuiTest::Pump();

  // Larger than the screen: the default size.
  Put("Left", "0");
  Put("Top", "0");
  Put("Width", std::to_string(screen.width + 400));
  Put("Height", "600");
  Open();
  EXPECT_EQ(m_pFrame->GetSize(), defaultSize);
}

}  // namespace
