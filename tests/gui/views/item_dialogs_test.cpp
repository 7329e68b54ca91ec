// The four item and folder dialogs, driven through the modal hook: what they
// show on opening, when OK is enabled, the byte limits and what comes back.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/message.h"
#include "gui/gui_test_support.h"
#include "store/doc.h"
#include "store/item.h"
#include "support/gui_text.h"
#include "support/message_recorder.h"
#include "gui/views/folder_prop_dlg.h"
#include "gui/views/item_prop_dlg.h"
#include "gui/views/new_folder_dlg.h"
#include "gui/views/new_item_dlg.h"

namespace {

wxTextCtrl* Edit(wxDialog* dlg, int id) { return wxDynamicCast(dlg->FindWindow(id), wxTextCtrl); }
bool OkEnabled(wxDialog* dlg) { return dlg->FindWindow(wxID_OK)->IsEnabled(); }

// What the OK button does: check, then take the controls into the fields.
bool PressOk(wxDialog* dlg) { return dlg->Validate() && dlg->TransferDataFromWindow(); }

// Runs the dialog modally; `drive` gets it after its initialisation.
template <class Dlg, class Fn>
int RunModal(Dlg& dlg, Fn drive) {
  BKGuiTest::ModalHandler() = [&](wxDialog* shown) -> int {
    EXPECT_EQ(shown, &dlg);
    dlg.InitDialog();  // ShowModal would do this after the hook
    return drive();
  };
  int result = dlg.ShowModal();
  BKGuiTest::ModalHandler() = nullptr;
  return result;
}

}  // namespace

TEST(NewFolderDlg, ProposalEnablesOkAndOkFollowsTheName) {
  CNewFolderDlg dlg;
  dlg.m_strCaption = "ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します";
  dlg.m_strName = "新しいフォルダ";
  int result = RunModal(dlg, [&] {
    wxTextCtrl* name = Edit(&dlg, CNewFolderDlg::IDC_NAME);
    EXPECT_EQ(U(dlg.GetTitle()), "ｲﾝﾎﾟｰﾄ先のﾌｫﾙﾀﾞを作成します");
    EXPECT_EQ(U(name->GetValue()), "新しいフォルダ");
    EXPECT_TRUE(OkEnabled(&dlg));
    name->SetValue(wxString());
    EXPECT_FALSE(OkEnabled(&dlg));
    name->AppendText(L"x");
    EXPECT_TRUE(OkEnabled(&dlg));
    name->SetValue(L"  ");  // blanks count as a name; the caller judges it
    EXPECT_TRUE(OkEnabled(&dlg));
    EXPECT_TRUE(PressOk(&dlg));
    return wxID_OK;
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(dlg.m_strName, "  ");
}

TEST(NewFolderDlg, EmptyProposalKeepsOkDisabledAndDefaultCaption) {
  CNewFolderDlg dlg;
  RunModal(dlg, [&] {
    EXPECT_EQ(U(dlg.GetTitle()), "新規ﾌｫﾙﾀﾞの作成");
    EXPECT_FALSE(OkEnabled(&dlg));
    return wxID_CANCEL;
  });
}

// A proposed name is selected when the dialog opens, so typing replaces it.
TEST(NewFolderDlg, NewDialogsSelectTheWholeProposal) {
  CNewFolderDlg folder;
  folder.m_strName = "新しいフォルダ";
  CNewItemDlg item;
  item.m_strTitle = "新しいアイテム";
  const std::pair<wxDialog*, int> cases[] = {{&folder, CNewFolderDlg::IDC_NAME},
                                             {&item, CNewItemDlg::IDC_TITLE}};
  for (const auto& [dlg, id] : cases) {
    dlg->InitDialog();
    dlg->Show();
    wxTextCtrl* edit = Edit(dlg, id);
    edit->SetFocus();
    BKGuiTest::Pump();
    long from = -1, to = -1;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0) << id;
    EXPECT_EQ(to, edit->GetLastPosition()) << id;
    EXPECT_GT(to, 0) << id;
    dlg->Hide();
  }
}

// Typing stops at the limit in bytes; a multibyte character that would cross it is refused whole.
TEST(NewFolderDlg, NameAndTitleStopAtTheirByteLimits) {
  struct Case {
    const char* what;
    size_t limit;
  } cases[] = {{"folder name", 255}, {"item title", 256}};
  for (const Case& c : cases) {
    std::unique_ptr<wxDialog> dlg;
    wxTextCtrl* edit = nullptr;
    if (c.limit == 255) {
      dlg = std::make_unique<CNewFolderDlg>();
      edit = Edit(dlg.get(), CNewFolderDlg::IDC_NAME);
    } else {
      dlg = std::make_unique<CNewItemDlg>();
      edit = Edit(dlg.get(), CNewItemDlg::IDC_TITLE);
    }
    dlg->InitDialog();
    edit->SetValue(W(std::string(c.limit - 2, 'a')));
    edit->AppendText(W("あ"));  // 3 bytes: does not fit into the 2 left
    EXPECT_EQ(U(edit->GetValue()).size(), c.limit - 2) << c.what;
    edit->AppendText(L"bcd");  // only two of them fit
    EXPECT_EQ(U(edit->GetValue()), std::string(c.limit - 2, 'a') + "bc") << c.what;
    edit->SetValue(W(std::string(c.limit + 40, 'z')));  // a paste is cut, too
    EXPECT_EQ(U(edit->GetValue()).size(), c.limit) << c.what;
  }
}

TEST(NewFolderDlg, OverlongTextAtOkIsRefusedWithTheFrameworkMessage) {
  BKMessageRecorder messages;
  CNewFolderDlg dlg;
  dlg.m_strName = std::string(300, 'n');  // filling the field is not typing: it stays long
  RunModal(dlg, [&] {
    EXPECT_FALSE(PressOk(&dlg));
    return wxID_CANCEL;
  });
  ASSERT_EQ(messages.Entries().size(), 1u);
  EXPECT_EQ(messages.Entries()[0].text, "255 文字以内で入力してください。");
  EXPECT_EQ(messages.Entries()[0].icon, BKIcon::exclamation);
}

TEST(NewItemDlg, OnlyTheTitleDecidesOkAndTheThreeTextsComeBack) {
  CNewItemDlg dlg;
  dlg.m_strTitle = "新しいアイテム";
  int result = RunModal(dlg, [&] {
    EXPECT_EQ(U(dlg.GetTitle()), "新規ｱｲﾃﾑの作成");
    EXPECT_TRUE(OkEnabled(&dlg));
    EXPECT_TRUE(Edit(&dlg, CNewItemDlg::IDC_URL)->IsEmpty());
    Edit(&dlg, CNewItemDlg::IDC_TITLE)->SetValue(wxString());
    EXPECT_FALSE(OkEnabled(&dlg));
    Edit(&dlg, CNewItemDlg::IDC_TITLE)->SetValue(W("ニュース"));
    Edit(&dlg, CNewItemDlg::IDC_URL)->SetValue(L"http://127.0.0.1/news");
    Edit(&dlg, CNewItemDlg::IDC_COMMENT)->SetValue(W("毎朝"));
    EXPECT_TRUE(OkEnabled(&dlg));
    Edit(&dlg, CNewItemDlg::IDC_URL)->SetValue(wxString());  // an empty URL never disables OK
    EXPECT_TRUE(OkEnabled(&dlg));
    Edit(&dlg, CNewItemDlg::IDC_URL)->SetValue(L"http://127.0.0.1/news");
    EXPECT_TRUE(PressOk(&dlg));
    return wxID_OK;
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(dlg.m_strTitle, "ニュース");
  EXPECT_EQ(dlg.m_strURL, "http://127.0.0.1/news");
  EXPECT_EQ(dlg.m_strComment, "毎朝");
}

TEST(ItemPropDlg, ShowsTheEightTextsAndGetEditsCopiesOnlyTheEditableThree) {
  CItemPropDlg dlg;
  dlg.m_strURL = "http://127.0.0.1/a";
  dlg.m_strTitle = "";  // even an empty title leaves OK enabled until the first change
  dlg.m_strComment = "c";
  dlg.m_strUpdate = "";
  dlg.m_strCreated = "2000/03/08 02:03:04";
  dlg.m_strLocation = "/tmp/Data/BookMark/a.url";
  dlg.m_strSize = "120バイト";
  dlg.m_strError = "要求エラー";
  RunModal(dlg, [&] {
    EXPECT_EQ(U(dlg.GetTitle()), "ｱｲﾃﾑのﾌﾟﾛﾊﾟﾃｨ");
    EXPECT_TRUE(OkEnabled(&dlg));
    // The edits of both grids start at one column.
    EXPECT_EQ(Edit(&dlg, CItemPropDlg::IDC_URL)->GetPosition().x,
              Edit(&dlg, CItemPropDlg::IDC_SIZE)->GetPosition().x);
    const std::pair<int, const char*> shown[] = {
        {CItemPropDlg::IDC_UPDATE, ""},
        {CItemPropDlg::IDC_CREATED, "2000/03/08 02:03:04"},
        {CItemPropDlg::IDC_LOCATION, "/tmp/Data/BookMark/a.url"},
        {CItemPropDlg::IDC_SIZE, "120バイト"},
        {CItemPropDlg::IDC_ERROR, "要求エラー"},
    };
    for (const auto& [id, text] : shown) {
      EXPECT_EQ(U(Edit(&dlg, id)->GetValue()), text) << id;
      EXPECT_FALSE(Edit(&dlg, id)->IsEditable()) << id;
    }
    wxTextCtrl* title = Edit(&dlg, CItemPropDlg::IDC_TITLE);
    title->SetValue(L"t");
    EXPECT_TRUE(OkEnabled(&dlg));
    title->SetValue(wxString());
    EXPECT_FALSE(OkEnabled(&dlg));
    title->SetValue(W("新しい題"));
    Edit(&dlg, CItemPropDlg::IDC_COMMENT)->SetValue(wxString());  // comment may be empty
    EXPECT_TRUE(OkEnabled(&dlg));
    EXPECT_TRUE(PressOk(&dlg));
    return wxID_OK;
  });
  BKItem item;
  item.m_strSearchedStatus = "old error";
  item.m_bSearchTaisyo = 0;
  dlg.GetEdits(item);
  EXPECT_EQ(item.m_strTitle, "新しい題");
  EXPECT_EQ(item.m_strURL, "http://127.0.0.1/a");
  EXPECT_EQ(item.m_strComment, "");
  EXPECT_EQ(item.m_strSearchedStatus, "old error");
  EXPECT_EQ(item.m_bSearchTaisyo, 0);
}

TEST(FolderPropDlg, ShowsTheFolderInfoWithOkAlone) {
  BKFolderInfo info;
  info.m_strPath = "/tmp/Data/BookMark/R&D";
  info.m_strName = "R&D";
  info.m_dwBytes = 0;
  info.m_timeCreated = 952448584;  // 2000-03-08 02:03:04 in Tokyo
  CFolderPropDlg dlg;
  dlg.SetFolderInfo(info);
  RunModal(dlg, [&] {
    EXPECT_EQ(U(dlg.GetTitle()), "ﾌｫﾙﾀﾞのﾌﾟﾛﾊﾟﾃｨ");
    EXPECT_EQ(U(Edit(&dlg, CFolderPropDlg::IDC_NAME)->GetValue()), "R&D");
    EXPECT_EQ(U(Edit(&dlg, CFolderPropDlg::IDC_LOCATION)->GetValue()), "/tmp/Data/BookMark/R&D");
    EXPECT_EQ(U(Edit(&dlg, CFolderPropDlg::IDC_CREATED)->GetValue()), "2000/03/08  02:03:04");
    EXPECT_EQ(U(dlg.FindWindow(CFolderPropDlg::IDC_SIZE)->GetLabel()), "0バイト");
    EXPECT_EQ(U(dlg.FindWindow(CFolderPropDlg::IDC_CONTENTS)->GetLabel()), "ﾌｧｲﾙ数: 0、ﾌｫﾙﾀﾞ数: 0");
    EXPECT_EQ(U(dlg.FindWindow(CFolderPropDlg::IDC_KIND)->GetLabel()), "ﾌｫﾙﾀﾞ");
    EXPECT_EQ(dlg.FindWindow(wxID_CANCEL), nullptr);
    return wxID_OK;
  });
}
