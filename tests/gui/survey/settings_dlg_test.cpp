// The survey's settings dialog: the one switch over its single options, the
// settings file it writes, and the window's survey that reads it.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "gui/widgets/command_ids.h"
#include "app/settings.h"
#include "gui/gui_test_support.h"
#include "gui/main_window_fixture.h"
#include "support/gui_text.h"
#include "support/http_server.h"
#include "support/message_recorder.h"
#include "support/no_proxy.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "gui/survey/settings_dlg.h"

namespace {

wxCheckBox* Check(wxDialog* dlg, int id) { return wxDynamicCast(dlg->FindWindow(id), wxCheckBox); }

void Click(wxDialog* dlg, int id, bool value) {
  Check(dlg, id)->SetValue(value);
  wxCommandEvent event(wxEVT_CHECKBOX, id);
  event.SetEventObject(Check(dlg, id));
  event.SetInt(value);
  Check(dlg, id)->ProcessWindowEvent(event);
}

}  // namespace

TEST(SettingsDlg, TheSwitchCoversItsOptionsAndOkWritesTheFile) {
  BKTempHome home;
  home.WriteFile("Veldrin.conf", "[Survey]\nGetFallback=true\nConnections=3\n");
  BKGuiTest::ModalHandler() = [](wxDialog* dlg) -> int {
    EXPECT_EQ(U(dlg->GetTitle()), "設定");
    EXPECT_FALSE(Check(dlg, CSettingsDlg::IDC_MODERN)->GetValue());
    EXPECT_TRUE(Check(dlg, CSettingsDlg::IDC_GET_FALLBACK)->GetValue());
    EXPECT_FALSE(Check(dlg, CSettingsDlg::IDC_HTTPS)->GetValue());
    Click(dlg, CSettingsDlg::IDC_MODERN, true);
    for (int id : {CSettingsDlg::IDC_HTTPS, CSettingsDlg::IDC_GET_FALLBACK,
                   CSettingsDlg::IDC_CHANGE_WITHOUT_DATE, CSettingsDlg::IDC_RETRY_AFTER}) {
      EXPECT_TRUE(Check(dlg, id)->GetValue()) << id;
      EXPECT_FALSE(Check(dlg, id)->IsEnabled()) << id;
    }
    // Off and on again: the single options come back as they were set.
    Click(dlg, CSettingsDlg::IDC_MODERN, false);
    EXPECT_FALSE(Check(dlg, CSettingsDlg::IDC_HTTPS)->GetValue());
    EXPECT_TRUE(Check(dlg, CSettingsDlg::IDC_HTTPS)->IsEnabled());
    // The redirect count shows what applies: 5 under the switch, greyed; the
    // user's own count again without it, and a higher own count wins.
    wxSpinCtrl* redirects = wxDynamicCast(dlg->FindWindow(CSettingsDlg::IDC_REDIRECTS), wxSpinCtrl);
    EXPECT_EQ(redirects->GetValue(), 1);
    EXPECT_TRUE(redirects->IsEnabled());
    Click(dlg, CSettingsDlg::IDC_MODERN, true);
    EXPECT_EQ(redirects->GetValue(), 5);
    EXPECT_FALSE(redirects->IsEnabled());
    Click(dlg, CSettingsDlg::IDC_MODERN, false);
    EXPECT_EQ(redirects->GetValue(), 1);
    redirects->SetValue(7);
    Click(dlg, CSettingsDlg::IDC_MODERN, true);
    EXPECT_EQ(redirects->GetValue(), 7);
    EXPECT_EQ(wxDynamicCast(dlg->FindWindow(CSettingsDlg::IDC_CONNECTIONS), wxSpinCtrl)->GetValue(),
              3);
    wxDynamicCast(dlg->FindWindow(CSettingsDlg::IDC_USER_AGENT), wxTextCtrl)
        ->ChangeValue(wxString::FromUTF8("Veldrin (テスト)"));
    return wxID_OK;
  };
  EXPECT_TRUE(BKEditSurveySettings(nullptr, home.SettingsFile()));

  const BKSurveySettings saved = BKLoadSurveySettings(home.SettingsFile());
  EXPECT_TRUE(saved.m_bModern);
  EXPECT_FALSE(saved.m_options.m_bHttps);  // covered by the switch, its own value kept
  EXPECT_TRUE(saved.m_options.m_bGetFallback);
  EXPECT_EQ(saved.m_options.m_nRedirects, 7);
  EXPECT_EQ(saved.m_options.m_nConnections, 3);
  EXPECT_EQ(saved.m_options.m_strUserAgent, "Veldrin (テスト)");

  // ｷｬﾝｾﾙ writes nothing.
  const std::string before = home.ReadFile("Veldrin.conf");
  BKGuiTest::ModalHandler() = [](wxDialog* dlg) -> int {
    Click(dlg, CSettingsDlg::IDC_MODERN, false);
    return wxID_CANCEL;
  };
  EXPECT_FALSE(BKEditSurveySettings(nullptr, home.SettingsFile()));
  EXPECT_EQ(home.ReadFile("Veldrin.conf"), before);
}

// A User-Agent with a control character would add headers of its own to each
// request: OK refuses it as the terminal's config does, says why, and keeps
// the dialog open on the field. Only what OK then accepts is written.
TEST(SettingsDlg, OkRefusesAUserAgentWithAControlCharacter) {
  BKTempHome home;
  BKMessageRecorder messages;
  std::vector<bool> stayedOpen, focused;
  BKGuiTest::ModalHandler() = [&](wxDialog* dlg) -> int {
    // Run for real: the OK button's own handler decides whether the dialog ends.
    wxTheApp->CallAfter([&, dlg] {
      auto* agent = wxDynamicCast(dlg->FindWindow(CSettingsDlg::IDC_USER_AGENT), wxTextCtrl);
      auto pressOk = [dlg] {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(dlg->FindWindow(wxID_OK));
        dlg->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
      };
      for (const char* bad :
           {"Veldrin\tx", "Veldrin\nX-Evil: 1", "Veldrin\r", "Veldrin\x7f", "\x01Veldrin"}) {
        dlg->FindWindow(wxID_OK)->SetFocus();
        agent->ChangeValue(wxString::FromUTF8(bad));
        pressOk();
        stayedOpen.push_back(dlg->IsModal());
        focused.push_back(wxWindow::FindFocus() == agent);
      }
      agent->ChangeValue(L"Veldrin/2 (テスト)");
      pressOk();
    });
    return wxID_NONE;
  };
  EXPECT_TRUE(BKEditSurveySettings(nullptr, home.SettingsFile()));
  BKGuiTest::ModalHandler() = nullptr;

  EXPECT_EQ(stayedOpen, std::vector<bool>(5, true));
  EXPECT_EQ(focused, std::vector<bool>(5, true));
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>(5, "User-Agent に制御文字 (ﾀﾌﾞ、改行など) は使えません"));
  EXPECT_EQ(BKLoadSurveySettings(home.SettingsFile()).m_options.m_strUserAgent,
            "Veldrin/2 (テスト)");
}

namespace {

class SettingsInTheWindowTest : public BKMainWindowFixture {};

}  // namespace

// The window's survey takes the settings as they are when it starts, and says
// in the status bar how many https bookmarks the classic survey left.
TEST_F(SettingsInTheWindowTest, EachSurveyReadsTheSettingsAndCountsHttpsLeft) {
  BKClearProxyEnv();
  BKScopedEnv noHttpsProxy("https_proxy", nullptr), noHttpsProxyToo("HTTPS_PROXY", nullptr);
  BKRefusingPort closed;
  const std::string url = "https://127.0.0.1:" + std::to_string(closed.Port()) + "/";
  WriteItem("BookMark", "secure", url);
  Open();
  auto status = [this] {
    BKItem item;
    EXPECT_TRUE(m_doc.ReadItem("BookMark\\secure", item));
    return item.m_strSearchedStatus;
  };

  Survey(ID_SURVEY_ALL);
  EXPECT_EQ(status(), "Error:のURLの形式が不正です");
  EXPECT_EQ(U(m_pFrame->GetStatusBar()->GetStatusText(0)),
            "https のﾌﾞｯｸﾏｰｸ 1 件は調査していません (ﾂｰﾙ → 設定... で調査できます)");

  ASSERT_TRUE(BKWriteProfileString(m_home.SettingsFile(), "Survey", "Https", "true"));
  Survey(ID_SURVEY_ALL);
  EXPECT_EQ(status().rfind("Send Request にてエラー発生：Reason", 0), 0u) << status();
}

// The Tools menu's entry, delivered as a click does: the frame shows the dialog.
TEST_F(SettingsInTheWindowTest, ToolsMenuOpensIt) {
  Open();
  wxMenuBar* bar = m_pFrame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  wxMenu* menu = nullptr;
  wxMenuItem* item = bar->FindItem(ID_SETTINGS, &menu);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(U(item->GetItemLabel()), "設定(&O)...");
  EXPECT_EQ(menu, bar->GetMenu(bar->FindMenu(L"ﾂｰﾙ")));
  int shown = 0;
  BKGuiTest::ModalHandler() = [&shown](wxDialog*) -> int {
    ++shown;
    return wxID_CANCEL;
  };
  menu->SendEvent(ID_SETTINGS);
  EXPECT_EQ(shown, 1);
}
