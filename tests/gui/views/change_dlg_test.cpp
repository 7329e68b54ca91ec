// 変更内容を表示: the dialog marks the lines taken out and put in and opens
// the page; the command is there only for an item with a kept change, and
// opening the page from the dialog counts as opening the item.

#include <wx/listctrl.h>

#include <string>
#include <vector>

#include "gui/main_window_fixture.h"
#include "gui/views/change_dlg.h"
#include "support/launch_recorder.h"
#include "survey/survey_record.h"

namespace {

using Strings = std::vector<std::string>;

// Tests the change dialog first alone, then through the main window's command. This one change
// feeds both: the page's URL, two removed lines and one added line, so three rows are expected. In
// the window test the list gets its changes from two substitute functions, and a handler takes the
// place of the modal dialog, reads its rows and clicks its button. The browser launcher is
// recorded in both tests, so the opened address can be compared.
const BKPageChange kChange{"http://127.0.0.1/news",
                           {"The meeting is on Monday.", "Tickets: 10 EUR"},
                           {"The meeting is on Tuesday."}};

// Hands the button's event directly to the dialog, so it works without a modal loop, also from
// inside the modal handler.
void ClickOpenPage(wxDialog* dlg) {
  wxCommandEvent click(wxEVT_BUTTON, CChangeDlg::IDC_OPEN_PAGE);
  click.SetEventObject(dlg->FindWindow(CChangeDlg::IDC_OPEN_PAGE));
  dlg->GetEventHandler()->ProcessEvent(click);
}

TEST(ChangeDlgTest, MarksRemovedAndAddedLinesAndOpensThePage) {
  BKLaunchRecorder browser(BKBrowserLauncher(), true);
  CChangeDlg dlg(nullptr, "News", kChange);
  EXPECT_EQ(dlg.GetTitle(), L"変更内容");
  wxListCtrl* lines = dlg.Lines();
  ASSERT_EQ(lines->GetItemCount(), 3);
  // Removed lines come before added ones, with the mark and a space in front of the text.
  const Strings expected{"- The meeting is on Monday.", "- Tickets: 10 EUR",
                         "+ The meeting is on Tuesday."};
  for (long row = 0; row < 3; ++row) {
    EXPECT_EQ(lines->GetItemText(row).utf8_string(), expected[static_cast<size_t>(row)]);
    // Only the stronger colour channel is compared, so the exact shades may change.
    const wxColour colour = lines->GetItemTextColour(row);
    // Removed lines red, added green.
    if (row < 2)
      EXPECT_GT(colour.Red(), colour.Green()) << row;
    else
      EXPECT_GT(colour.Green(), colour.Red()) << row;
  }
  EXPECT_FALSE(dlg.PageOpened());
  ClickOpenPage(&dlg);
  EXPECT_TRUE(dlg.PageOpened());
  EXPECT_EQ(browser.m_targets, Strings{"http://127.0.0.1/news"});

  // Without a URL there is nothing to open.
  CChangeDlg none(nullptr, "x", BKPageChange{"", {}, {"a"}});
  EXPECT_FALSE(none.FindWindow(CChangeDlg::IDC_OPEN_PAGE)->IsEnabled());
}

class ShowChangeCommandTest : public BKMainWindowFixture {};

TEST_F(ShowChangeCommandTest, OnlyForAKeptChangeAndOpeningThePageCountsAsOpeningTheItem) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "changed", "http://127.0.0.1/news");
  WriteItem("BookMark\\A", "plain", "http://127.0.0.1/plain");
  // Names "changed" but not "plain", and is written before Open so that the window finds it on
  // disk.
  BKSurveyRecord record;
  record.m_vecItems.push_back(
      {"BookMark\\A", "changed", "http://127.0.0.1/news", "", "2000/01/03 12:00:00"});
  std::string error;
  ASSERT_TRUE(BKWriteSurveyRecord(BKSurveyRecordPath(m_paths), record, error)) << error;
  BKLaunchRecorder browser(BKBrowserLauncher(), true);
  Open();
  Strings asked;
  // The first function decides whether the command is enabled for an item; the second supplies the
  // change and notes who was asked for.
  List()->SetPageChangeSource(
      {[](const std::string&, const BKItem& item) { return item.m_strTitle == "changed"; },
       [&asked](const std::string& folder, const BKItem& item, BKPageChange& change) {
         asked.push_back(folder + "\\" + item.m_strTitle);
         change = kChange;
         return true;
       }});
  Select(Node("A"));
  // The updated pages load apart from the selection, so the picture is read only once loading has
  // ended.
  ASSERT_TRUE(BKGuiTest::RunUntil([this] { return !List()->LoadingUpdatedPages(); }));
  ASSERT_EQ(Cell(0, 0), "changed");
  EXPECT_EQ(Image(0), 1);
  FocusPane(List());
  EXPECT_FALSE(Enabled(ID_ITEM_SHOW_CHANGE));  // nothing selected
  // Row 1 is "plain", for which the first function answers false.
  List()->Select(1);
  EXPECT_FALSE(Enabled(ID_ITEM_SHOW_CHANGE));
  EXPECT_FALSE(Enabled(ID_POPUP_ITEM_SHOW_CHANGE));
  // Row 1 is cleared so that row 0 alone is selected.
  List()->Select(1, false);
  List()->Select(0);
  EXPECT_TRUE(Enabled(ID_ITEM_SHOW_CHANGE));
  EXPECT_TRUE(Enabled(ID_POPUP_ITEM_SHOW_CHANGE));
  FocusPane(Tree());
  EXPECT_FALSE(Enabled(ID_ITEM_SHOW_CHANGE));  // the menu bar's follows the active pane

  Strings shown;
  BKGuiTest::ModalHandler() = [&shown](wxDialog* dialog) {
    auto* dlg = dynamic_cast<CChangeDlg*>(dialog);
    // An ASSERT cannot be used in a lambda that returns a value, hence the check followed by an
    // early return.
    EXPECT_NE(dlg, nullptr);
    if (!dlg) return static_cast<int>(wxID_CANCEL);
    for (long row = 0; row < dlg->Lines()->GetItemCount(); ++row)
      shown.push_back(dlg->Lines()->GetItemText(row).utf8_string());
    ClickOpenPage(dlg);
    // The dialog ends with cancel, so it is the opened page and not the dialog's result that marks
    // the item as opened.
    return static_cast<int>(wxID_CANCEL);
  };
  // The tree is still the active pane here; the popup's command works on the list's selection all
  // the same.
  Command(ID_POPUP_ITEM_SHOW_CHANGE);
  // One entry means that the enabled checks above did not fetch the change; only the command did.
  EXPECT_EQ(asked, Strings{"BookMark\\A\\changed"});
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(browser.m_targets, Strings{"http://127.0.0.1/news"});
  EXPECT_EQ(Image(0), 0);  // opened: no longer among the updated pages
  Select(Tree()->GetUpdatedPagesItem());
  ASSERT_TRUE(BKGuiTest::RunUntil([this] { return !List()->LoadingUpdatedPages(); }));
  // "changed" was the only recorded item, so opening it leaves the updated pages empty.
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_TRUE(m_messages.Texts().empty());
}

}  // namespace
