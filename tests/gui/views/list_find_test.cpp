// Typing the first letters of a title in the list selects its row, as GTK
// lists do: letters typed in quick succession make one prefix.

#include <wx/uiaction.h>

#include <string>

#include "gui/main_window_fixture.h"

namespace {

class ListFindTest : public BKMainWindowFixture {
 protected:
  std::string SelectedTitle() {
    const long row = List()->GetFirstSelected();
    return row < 0 ? std::string() : Cell(row, 0);
  }
};

TEST_F(ListFindTest, TypedLettersSelectTheFirstTitleThatStartsWithThem) {
  MakeFolders({"A"});
  for (const char* title : {"alpha", "Tango", "three", "two", "zulu"})
    WriteItem("BookMark\\A", title, std::string("http://127.0.0.1/") + title);
  Open();
  Select(Node("A"));
  FocusPane(List());
  List()->SetFocus();
  BKGuiTest::Pump();
  wxUIActionSimulator keys;
  keys.Text("tw");
  EXPECT_TRUE(BKGuiTest::RunUntil([&] { return SelectedTitle() == "two"; })) << SelectedTitle();
  EXPECT_EQ(List()->GetSelectedItemCount(), 1);
  EXPECT_EQ(List()->GetFocusedItem(), List()->GetFirstSelected());
}

}  // namespace
