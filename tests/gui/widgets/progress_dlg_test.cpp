// The survey's progress window: its first texts, that every way of cancelling
// only raises the model's flag, that input is processed as the position moves,
// and that the owner is disabled for exactly as long as the window exists.

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "gui/gui_test_support.h"
#include "gui/owner_frame_fixture.h"
#include "support/gui_text.h"
#include "gui/widgets/progress_dlg.h"

namespace {

using ProgressDlgTest = BKOwnerFrameTest;

wxString Percent(CProgressDlg& dlg) {
  return dlg.GetWindow()->FindWindow(CProgressDlg::IDC_PERCENT)->GetLabel();
}
int Bar(CProgressDlg& dlg) {
  return wxDynamicCast(dlg.GetWindow()->FindWindow(CProgressDlg::IDC_PROGRESS), wxGauge)
      ->GetValue();
}

}  // namespace

TEST_F(ProgressDlgTest, OpensWithItsCaptionAndZeroPercentAndDisablesTheOwner) {
  {
    BKProgress progress;
    CProgressDlg dlg(progress, m_pOwner);
    ASSERT_TRUE(dlg.Show());
    BKGuiTest::Pump();
    ASSERT_NE(dlg.GetWindow(), nullptr);
    EXPECT_TRUE(dlg.GetWindow()->IsShown());
    EXPECT_EQ(U(dlg.GetWindow()->GetLabel()), "調査中...");
    EXPECT_EQ(U(Percent(dlg)), " 0 %");
    EXPECT_EQ(Bar(dlg), 0);
    EXPECT_EQ(U(dlg.GetWindow()->FindWindow(wxID_CANCEL)->GetLabel()), "ｷｬﾝｾﾙ");
    EXPECT_FALSE(m_pOwner->IsEnabled());

    EXPECT_EQ(progress.SetProgress(45), 0);
    EXPECT_EQ(U(Percent(dlg)), "45%");
    EXPECT_EQ(Bar(dlg), 45);
    EXPECT_EQ(progress.SetProgress(150), 45);  // beyond the range: the bar stays full
    EXPECT_EQ(Bar(dlg), 100);
    EXPECT_EQ(U(Percent(dlg)), "50%");

    progress.SetStatusLine("http://127.0.0.1/a & b");
    EXPECT_EQ(U(wxStaticCast(dlg.GetWindow()->FindWindow(CProgressDlg::IDC_STATUS), wxStaticText)
                    ->GetLabelText()),
              "http://127.0.0.1/a & b");

    dlg.Destroy();
    EXPECT_EQ(dlg.GetWindow(), nullptr);
    EXPECT_TRUE(m_pOwner->IsEnabled());
    // Updates after the window is gone must not fail.
    progress.SetProgress(60);
    progress.SetStatusLine("x");
  }
  BKGuiTest::Pump();
}

TEST_F(ProgressDlgTest, DestructionWithoutDestroyEnablesTheOwner) {
  {
    BKProgress progress;
    CProgressDlg dlg(progress, m_pOwner);
    ASSERT_TRUE(dlg.Show());
    EXPECT_FALSE(m_pOwner->IsEnabled());
  }
  EXPECT_TRUE(m_pOwner->IsEnabled());
  BKGuiTest::Pump();
}

TEST_F(ProgressDlgTest, AnOwnerThatWasAlreadyDisabledStaysDisabled) {
  m_pOwner->Disable();
  BKProgress progress;
  CProgressDlg dlg(progress, m_pOwner);
  ASSERT_TRUE(dlg.Show());
  dlg.Destroy();
  EXPECT_FALSE(m_pOwner->IsEnabled());
  m_pOwner->Enable();
  BKGuiTest::Pump();
}

// Button, Esc and the close box each raise the flag; the window stays.
TEST_F(ProgressDlgTest, EveryWayOfCancellingOnlySetsTheFlag) {
  const char* ways[] = {"button", "escape", "close box"};
  for (const char* way : ways) {
    BKProgress progress;
    CProgressDlg dlg(progress, m_pOwner);
    ASSERT_TRUE(dlg.Show());
    BKGuiTest::Pump();
    wxWindow* wnd = dlg.GetWindow();
    EXPECT_FALSE(progress.IsCancelled());
    if (std::string(way) == "button") {
      // Queued like a real click: it arrives when the run moves the position.
      auto* click = new wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL);
      click->SetEventObject(wnd->FindWindow(wxID_CANCEL));
      wxQueueEvent(wnd->FindWindow(wxID_CANCEL), click);
      EXPECT_FALSE(progress.IsCancelled());
      progress.SetProgress(10);
    } else if (std::string(way) == "escape") {
      wxKeyEvent key(wxEVT_CHAR_HOOK);
      key.m_keyCode = WXK_ESCAPE;
      key.SetEventObject(wnd);
      wnd->ProcessWindowEvent(key);
    } else {
      wnd->Close();
    }
    BKGuiTest::Pump();
    EXPECT_TRUE(progress.IsCancelled()) << way;
    ASSERT_EQ(dlg.GetWindow(), wnd) << way;
    EXPECT_TRUE(wnd->IsShown()) << way;
    EXPECT_FALSE(wnd->IsBeingDeleted()) << way;
    EXPECT_FALSE(m_pOwner->IsEnabled()) << way;
    progress.SetProgress(20);
    EXPECT_TRUE(progress.IsCancelled()) << way;  // never cleared
    dlg.Destroy();
    EXPECT_TRUE(m_pOwner->IsEnabled()) << way;
    BKGuiTest::Pump();
  }
}

TEST_F(ProgressDlgTest, SitsAtTheOwnersClientOrigin) {
  BKProgress progress;
  CProgressDlg dlg(progress, m_pOwner);
  ASSERT_TRUE(dlg.Show());
  BKGuiTest::Pump();
  EXPECT_EQ(dlg.GetWindow()->GetPosition(), m_pOwner->ClientToScreen(wxPoint(0, 0)));
  dlg.Destroy();
  BKGuiTest::Pump();
}

// Enter reaches the default button, which is ｷｬﾝｾﾙ: real key input through the X server.
TEST_F(ProgressDlgTest, EnterPressesTheDefaultCancelButton) {
  BKProgress progress;
  CProgressDlg dlg(progress, m_pOwner);
  ASSERT_TRUE(dlg.Show());
  wxWindow* wnd = dlg.GetWindow();
  wnd->Raise();
  BKGuiTest::Pump();
  wnd->FindWindow(wxID_CANCEL)->SetFocus();
  BKGuiTest::Pump();
  wxUIActionSimulator sim;
  sim.Char(WXK_RETURN);
  // Each pass blocks until the main loop has something to dispatch (the key
  // from the X server among it); a time-out source bounds the whole wait.
  bool expired = false;
  guint timer = g_timeout_add(
      10000,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!progress.IsCancelled() && !expired) {
    g_main_context_iteration(nullptr, TRUE);
    progress.SetProgress(1);  // input arrives while the run pumps
  }
  if (!expired) g_source_remove(timer);
  EXPECT_TRUE(progress.IsCancelled());
  EXPECT_EQ(dlg.GetWindow(), wnd);
  dlg.Destroy();
  BKGuiTest::Pump();
}

// The status line shows whole on the window's two lines; one longer than both
// keeps its start and its end and loses its middle.
TEST_F(ProgressDlgTest, StatusLineShowsWholeOrLosesOnlyItsMiddle) {
  BKProgress progress;
  CProgressDlg dlg(progress, m_pOwner);
  ASSERT_TRUE(dlg.Show());
  BKGuiTest::Pump();
  auto* status = wxStaticCast(dlg.GetWindow()->FindWindow(CProgressDlg::IDC_STATUS), wxStaticText);
  const wxSize room = status->GetClientSize();
  auto lines = [&] { return wxSplit(status->GetLabelText(), '\n', '\0'); };
  auto joined = [&] {
    wxString all;
    for (const wxString& line : lines()) all += line;
    return U(all);
  };
  auto fitsTheControl = [&] {
    int height = 0;
    for (const wxString& line : lines()) {
      EXPECT_LE(status->GetTextExtent(line).GetWidth(), room.GetWidth()) << line;
      height += status->GetTextExtent(line.empty() ? wxString(L"x") : line).GetHeight();
    }
    EXPECT_LE(height, room.GetHeight() + 2);
  };

  const std::string connecting =
      "ソケット アドレス (SOCKADDR) [2001:db8::1234:5678]:8080へ接続します。";
  progress.SetStatusLine(connecting);
  EXPECT_EQ(joined(), connecting);
  fitsTheControl();

  const std::string url = "http://127.0.0.1/" + std::string(400, 'p') + "/end.html";
  progress.SetStatusLine(url);
  const std::string shown = joined();
  EXPECT_EQ(shown.rfind("http://127.0.0.1/", 0), 0u) << shown;
  EXPECT_NE(shown.find("…"), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 9), "/end.html") << shown;
  fitsTheControl();
  dlg.Destroy();
  BKGuiTest::Pump();
}
