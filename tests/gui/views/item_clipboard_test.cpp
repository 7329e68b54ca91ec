// Ctrl+C in the list puts the selected items' URLs on the clipboard, one a
// line; Ctrl+V makes an item of the URL on it in the current folder, named
// from the URL as `add` names one, with the new-item command's question for a
// title that is taken.

#include <wx/clipbrd.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "gui/main_window_fixture.h"

namespace {

class ItemClipboardTest : public BKMainWindowFixture {
 protected:
  static std::string ClipboardText() {
    wxTextDataObject data;
    wxClipboardLocker clipboard;
    if (!clipboard || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) ||
        !wxTheClipboard->GetData(data))
      return {};
    return data.GetText().utf8_string();
  }
  static void SetClipboardText(const std::string& text) {
    wxClipboardLocker clipboard;
    ASSERT_TRUE(!!clipboard);
    ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text))));
  }
  bool Exists(const std::string& belowBookMark) {
    return std::filesystem::exists(m_home.BookMark() + "/" + belowBookMark + ".url");
  }
};

TEST_F(ItemClipboardTest, CtrlCCopiesTheSelectedUrlsOneALine) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "one", "http://127.0.0.1/1");
  WriteItem("BookMark\\A", "two", "http://127.0.0.1/2");
  WriteItem("BookMark\\A", "three", "http://127.0.0.1/3");
  Open();
  Select(Node("A"));
  SetClipboardText("before");
  EXPECT_FALSE(Enabled(ID_COPY_URLS));  // nothing selected
  List()->Select(0);
  List()->Select(2);
  FocusPane(List());
  List()->SetFocus();
  BKGuiTest::Pump();
  wxUIActionSimulator keys;
  keys.Char('c', wxMOD_CONTROL);
  EXPECT_TRUE(BKGuiTest::RunUntil([] { return ClipboardText() != "before"; }));
  EXPECT_EQ(ClipboardText(), "http://127.0.0.1/1\nhttp://127.0.0.1/2");
}

TEST_F(ItemClipboardTest, CtrlVMakesAnItemOfTheUrlWithTheAddCommandsTitle) {
  MakeFolders({"A"});
  WriteItem("BookMark\\A", "zz", "http://127.0.0.1/z");
  Open();
  Select(Node("A"));
  FocusPane(List());

  // The first line that holds anything is the URL.
  SetClipboardText("\n  http://127.0.0.1/news/today?x=1  \nsomething else");
  List()->SetFocus();
  BKGuiTest::Pump();
  wxUIActionSimulator keys;
  keys.Char('v', wxMOD_CONTROL);
  EXPECT_TRUE(BKGuiTest::RunUntil([&] { return List()->GetItemCount() == 2; }));
  const std::string title = "127.0.0.1／news／today";
  ASSERT_TRUE(Exists("A/" + title));
  BKItem item;
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\A\\" + title, item));
  EXPECT_EQ(item.m_strURL, "http://127.0.0.1/news/today?x=1");
  EXPECT_EQ(Cell(1, 0), title);
  EXPECT_EQ(List()->GetFirstSelected(), 1);
  EXPECT_TRUE(m_messages.Texts().empty());

  // The same title again: the new-item question; ｷｬﾝｾﾙ keeps the old one.
  SetClipboardText("http://127.0.0.1/news/today?x=2");
  m_messages.QueueAnswer(BKAnswer::cancel);
  Command(ID_PASTE_URL);
  EXPECT_EQ(m_messages.Texts(),
            (std::vector<std::string>{"同名のアイテムが存在します。上書きしますか？"}));
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\A\\" + title, item));
  EXPECT_EQ(item.m_strURL, "http://127.0.0.1/news/today?x=1");
  m_messages.Clear();
  Command(ID_PASTE_URL);  // OK replaces it, in one row
  ASSERT_TRUE(m_doc.ReadItem("BookMark\\A\\" + title, item));
  EXPECT_EQ(item.m_strURL, "http://127.0.0.1/news/today?x=2");
  EXPECT_EQ(List()->GetItemCount(), 2);

  // Text that is no URL makes nothing and says nothing.
  m_messages.Clear();
  for (const char* text : {"", "hello world", "just text", ":x"}) {
    SetClipboardText(text);
    Command(ID_PASTE_URL);
  }
  EXPECT_EQ(List()->GetItemCount(), 2);
  EXPECT_TRUE(m_messages.Texts().empty());
  // The updated pages are no folder to paste into.
  Select(Tree()->GetUpdatedPagesItem());
  EXPECT_FALSE(Enabled(ID_PASTE_URL));
}

}  // namespace
