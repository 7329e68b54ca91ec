// The About box's mail link, opening the log, the credentials prompt and the
// icons. No browser, mail program or editor is started: the launchers are
// replaced, or find nothing to start.

#include <filesystem>

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/textctrl.h>

#include "gui/app/about_dlg.h"
#include "gui/widgets/icons.h"
#include "gui/widgets/launch.h"
#include "app/message.h"
#include "gui/gui_test_support.h"
#include "support/gui_text.h"
#include "support/launch_recorder.h"
#include "support/message_recorder.h"
#include "gui/survey/credentials_dlg.h"
#include "support/scoped_env.h"
#include "gui/survey/show_log.h"

TEST(AboutDlg, ShowsTheAddressAndMailsToIt) {
  // With this recorder in place of the browser launcher, the mail button only adds its target to
  // m_targets. The flag is what the launcher reports back; true means something started.
  BKLaunchRecorder browser(BKBrowserLauncher(), true);
  CAboutDlg dlg;
  EXPECT_EQ(U(dlg.GetTitle()), "Veldrinのﾊﾞｰｼﾞｮﾝ情報");
  auto* address = wxDynamicCast(dlg.FindWindow(CAboutDlg::IDC_ADDRESS), wxTextCtrl);
  // wxDynamicCast gives null for a missing control as well as for one of another class, so the
  // test ends here before address is used.
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(U(address->GetValue()), BK_CONTACT_ADDRESS);
  EXPECT_FALSE(address->IsEditable());
  EXPECT_EQ(U(dlg.FindWindow(CAboutDlg::IDC_SEND_MAIL)->GetLabel()), "メールを送る(&M)");

  // No event loop runs the dialog, so the click is built by hand and given to the button; as a
  // command event it can travel up from there to the dialog.
  wxCommandEvent click(wxEVT_BUTTON, CAboutDlg::IDC_SEND_MAIL);
  click.SetEventObject(dlg.FindWindow(CAboutDlg::IDC_SEND_MAIL));
  dlg.FindWindow(CAboutDlg::IDC_SEND_MAIL)->ProcessWindowEvent(click);
  EXPECT_EQ(browser.m_targets,
            std::vector<std::string>{std::string("mailto:") + BK_CONTACT_ADDRESS});
}

TEST(ShowLog, HandsThePathOverAndComplainsOnlyWhenNothingStarts) {
  // A blank stays part of the one argument.
  const std::string logPath = "/tmp/veldrin test/Data/Log.txt";
  {
    // Each case has a block of its own, so the second starts with fresh recorders and its message
    // count begins at zero.
    BKMessageRecorder messages;
    BKLaunchRecorder editor(BKFileLauncher(), true);
    BKShowLog(logPath);
    EXPECT_EQ(editor.m_targets, std::vector<std::string>{logPath});
    EXPECT_TRUE(messages.Entries().empty());
  }
  {
    BKMessageRecorder messages;
    // Same path, but now the launcher reports that nothing started, which is what brings up the
    // message.
    BKLaunchRecorder editor(BKFileLauncher(), false);
    BKShowLog(logPath);
    ASSERT_EQ(messages.Entries().size(), 1u);
    EXPECT_EQ(messages.Entries()[0].text,
              "/tmp/veldrin test/Data/Log.txtの表示に失敗しました。手動で表示させてください");
    EXPECT_EQ(messages.Entries()[0].icon, BKIcon::exclamation);
  }
}

// The real launcher with no xdg-open on the PATH: nothing starts and ShowLog says so.
TEST(ShowLog, RealLauncherWithoutViewerReportsFailure) {
  // An existing but empty directory becomes the whole PATH, so a lookup by program name finds
  // nothing.
  std::string empty = (std::filesystem::temp_directory_path() / "veldrin-no-bin").string();
  std::filesystem::create_directories(empty);
  {
    BKScopedEnv path("PATH", empty);
    BKMessageRecorder messages;
    BKShowLog("/nonexistent/Log.txt");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "/nonexistent/Log.txtの表示に失敗しました。手動で表示させてください"});
  }
  std::filesystem::remove(empty);
}

TEST(CredentialsPrompt, ReturnsWhatWasTypedOrFalseOnCancel) {
  CCredentialsPrompt prompt;
  // Both start with a value that is never typed, so the checks below prove they were overwritten.
  std::string user = "old", password = "old";
  // The modal hook calls this in place of running the dialog, and its return value becomes the
  // dialog's result.
  BKGuiTest::ModalHandler() = [](wxDialog* dlg) -> int {
    auto* pw = wxDynamicCast(dlg->FindWindow(CCredentialsDlg::IDC_PASSWORD), wxTextCtrl);
    EXPECT_TRUE(pw->HasFlag(wxTE_PASSWORD));
    wxDynamicCast(dlg->FindWindow(CCredentialsDlg::IDC_USER), wxTextCtrl)->SetValue(L"alice");
    pw->SetValue(L"s3cret");
    return wxID_OK;
  };
  EXPECT_TRUE(prompt.AskCredentials("http://127.0.0.1/private", user, password));
  EXPECT_EQ(user, "alice");
  EXPECT_EQ(password, "s3cret");

  BKGuiTest::ModalHandler() = [](wxDialog*) -> int { return wxID_CANCEL; };
  EXPECT_FALSE(prompt.AskCredentials("http://127.0.0.1/private", user, password));
  // It still held "s3cret" from the first call, so the cancel itself emptied it.
  EXPECT_TRUE(password.empty());
  // The handler is shared by the whole run; left set, it would quietly cancel later dialogs that
  // should fail their test as unexpected.
  BKGuiTest::ModalHandler() = nullptr;
}

// Every icon file is there and draws something at the sizes the views use.
TEST(Icons, EveryIconLoadsAndImageListsKeepTheOrder) {
  for (int icon : {128, 200, 201, 202, 300, 301, 302}) {
    EXPECT_TRUE(BKIconBundle(icon).IsOk()) << icon;
    wxImage image = BKIconBitmap(icon, 24).ConvertToImage();
    ASSERT_EQ(image.GetWidth(), 24) << icon;
    int opaque = 0;
    // Counts pixels that are not fully transparent. An image without alpha counts in full, and
    // GetAlpha is not called on it.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) opaque += !image.HasAlpha() || image.GetAlpha(x, y) > 0;
    // More than a quarter must be drawn: at least 145 of 576 pixels.
    EXPECT_GT(opaque, 24 * 24 / 4) << icon;
  }
  // The test owns the returned list. Its positions run from 0 to 2, so a dropped icon would shift
  // those after it.
  std::unique_ptr<wxImageList> tree(BKMakeImageList({200, 201, 202}, 16));
  EXPECT_EQ(tree->GetImageCount(), 3);
  EXPECT_EQ(tree->GetSize(), wxSize(16, 16));
  std::unique_ptr<wxImageList> items(BKMakeImageList({300, 301, 302}, 32));
  EXPECT_EQ(items->GetImageCount(), 3);
  EXPECT_EQ(items->GetSize(), wxSize(32, 32));
}
