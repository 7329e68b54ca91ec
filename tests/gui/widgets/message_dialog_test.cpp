// The window front end's message boxes: caption, icon, Japanese buttons and
// the answer that goes back to the caller.

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include "gui/widgets/message_dialog.h"
#include "gui/gui_test_support.h"
#include "support/gui_text.h"

namespace {

// One message box to show: what the caller asks for, the result the box is made to end with, and
// what must be seen and returned. Closing a yes/no box counts as no, so wxID_CANCEL expects
// BKAnswer::no there but BKAnswer::cancel with okCancel.
struct Case {
  BKIcon icon;
  BKButtons buttons;
  int press;  // the dialog's result: a button, or wxID_CANCEL for the close box
  long iconStyle;
  std::vector<std::pair<int, const char*>> labels;
  BKAnswer answer;
};

}  // namespace

TEST(MessageDialog, ShowsIconAndJapaneseButtonsAndReturnsTheAnswer) {
  const Case cases[] = {
      {BKIcon::exclamation,
       BKButtons::ok,
       wxID_OK,
       wxICON_WARNING,
       {{wxID_OK, "OK"}},
       BKAnswer::ok},
      {BKIcon::stop, BKButtons::ok, wxID_OK, wxICON_ERROR, {{wxID_OK, "OK"}}, BKAnswer::ok},
      {BKIcon::information,
       BKButtons::okCancel,
       wxID_CANCEL,
       wxICON_INFORMATION,
       {{wxID_OK, "OK"}, {wxID_CANCEL, "ｷｬﾝｾﾙ"}},
       BKAnswer::cancel},
      {BKIcon::information,
       BKButtons::okCancel,
       wxID_OK,
       wxICON_INFORMATION,
       {{wxID_OK, "OK"}, {wxID_CANCEL, "ｷｬﾝｾﾙ"}},
       BKAnswer::ok},
      {BKIcon::question,
       BKButtons::yesNo,
       wxID_YES,
       wxICON_QUESTION,
       {{wxID_YES, "はい(&Y)"}, {wxID_NO, "いいえ(&N)"}},
       BKAnswer::yes},
      {BKIcon::question,
       BKButtons::yesNo,
       wxID_NO,
       wxICON_QUESTION,
       {{wxID_YES, "はい(&Y)"}, {wxID_NO, "いいえ(&N)"}},
       BKAnswer::no},
      {BKIcon::question,
       BKButtons::yesNo,
       wxID_CANCEL,
       wxICON_QUESTION,
       {{wxID_YES, "はい(&Y)"}, {wxID_NO, "いいえ(&N)"}},
       BKAnswer::no},
  };
  // The handler is shared by the whole process, so the one in place is kept and put back at the
  // end.
  BKMessageHandler previous = BKSetMessageHandler(nullptr);
  BKInstallGuiMessageHandler();
  // The ampersand in R&D must reach the box as it is, neither doubled nor dropped.
  const std::string text = "BookMark\\R&Dに含まれる全てのﾌｫﾙﾀﾞとｱｲﾃﾑを削除します";
  for (const Case& c : cases) {
    // The checks below sit in a callback; without this count, a box that never appeared would pass
    // them unnoticed.
    int nShown = 0;
    // Takes the place of the modal loop: it inspects the dialog, and its return value becomes the
    // dialog's result.
    BKGuiTest::ModalHandler() = [&](wxDialog* dlg) -> int {
      ++nShown;
      auto* box = dynamic_cast<wxGenericMessageDialog*>(dlg);
      EXPECT_NE(box, nullptr) << "not the generic message dialog";
      // An ASSERT cannot be used here, as it returns no value and this lambda must return an int.
      if (!box) return wxID_CANCEL;
      EXPECT_EQ(U(box->GetTitle()), "Veldrin");
      EXPECT_EQ(U(box->GetMessage()), text);
      EXPECT_EQ(box->GetMessageDialogStyle() & wxICON_MASK, c.iconStyle);
      // No window to stand on yet (the boxes of the start-up): the middle of the screen.
      const wxPoint middle = wxDisplay(box).GetClientArea().GetPosition() +
                             wxDisplay(box).GetClientArea().GetSize() / 2;
      const wxRect rect = box->GetScreenRect();
      // Halving whole pixels rounds down, so an odd width or height may sit one pixel off the
      // middle.
      EXPECT_LE(std::abs(rect.x + rect.width / 2 - middle.x), 1);
      EXPECT_LE(std::abs(rect.y + rect.height / 2 - middle.y), 1);
      for (const auto& [id, label] : c.labels) {
        wxWindow* button = box->FindWindow(id);
        EXPECT_NE(button, nullptr) << label;
        if (button) {
          // GetLabel keeps the mnemonic's ampersand, hence "はい(&Y)" in the table.
          EXPECT_EQ(U(button->GetLabel()), label);
        }
      }
      return c.press;
    };
    EXPECT_EQ(BKMessageBox(text, c.icon, c.buttons), c.answer) << c.press;
    EXPECT_EQ(nShown, 1);
  }
  // The callback refers to locals of the loop that are gone by now, so it must not stay installed.
  BKGuiTest::ModalHandler() = nullptr;
  BKSetMessageHandler(previous);
}

// Ctrl+C copies the whole message, so a URL or a path in it can be pasted elsewhere.
TEST(MessageDialog, CtrlCCopiesTheMessage) {
  const std::string text = "ﾌﾞﾗｳｻﾞで次の URL を開けませんでした。\n\nhttp://127.0.0.1/a?b=1";
  std::string copied;
  BKGuiTest::ModalHandler() = [&copied](wxDialog* dlg) -> int {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'C';
    key.SetControlDown(true);
    key.SetEventObject(dlg);
    // ProcessEvent runs the handlers before it returns, so the clipboard can be read straight
    // afterwards.
    dlg->GetEventHandler()->ProcessEvent(key);
    // If the clipboard cannot be opened, copied stays empty and the final comparison fails.
    if (wxTheClipboard->Open()) {
      wxTextDataObject data;
      if (wxTheClipboard->GetData(data)) copied = data.GetText().utf8_string();
      wxTheClipboard->Close();
    }
    return wxID_OK;
  };
  BKShowMessageDialog(text, BKIcon::exclamation, BKButtons::ok);
  BKGuiTest::ModalHandler() = nullptr;
  EXPECT_EQ(copied, text);
}
