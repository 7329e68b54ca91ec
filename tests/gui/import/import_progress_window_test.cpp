// An import runs on a thread of its own: the window's loop goes on while it
// works, the bar shows its first report while it is still under way, a message
// box it asks for is shown on the window's thread, and ｷｬﾝｾﾙ reaches it.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>

#include <atomic>
#include <thread>

#include "gui/gui_test_support.h"
#include "gui/owner_frame_fixture.h"
#include "gui/import/import_progress_window.h"
#include "support/message_recorder.h"

namespace {

class ImportProgressWindowTest : public BKOwnerFrameTest {
 protected:
  static wxWindow* ProgressWindow() {
    for (wxWindow* w : wxTopLevelWindows)
      if (w->GetLabel() == L"ﾌﾞｯｸﾏｰｸ移行中..." && !w->IsBeingDeleted()) return w;
    return nullptr;
  }
  static int Bar() {
    wxWindow* w = ProgressWindow();
    auto* gauge = w ? wxDynamicCast(w->FindWindow(CProgressDlg::IDC_PROGRESS), wxGauge) : nullptr;
    return gauge ? gauge->GetValue() : -1;
  }
};

// The work waits for the window's thread to see its first report on the bar:
// with the import on the window's thread this could never happen.
TEST_F(ImportProgressWindowTest, TheWindowGoesOnAndShowsTheFirstReportWhileTheImportWorks) {
  BKMessageRecorder messages;
  std::atomic<bool> seen{false};
  std::atomic<int> barSeen{-1};
  const std::thread::id windowThread = std::this_thread::get_id();
  std::thread::id workThread;
  auto watch = [&](wxIdleEvent& event) {
    event.Skip();
    if (Bar() == 25) {
      barSeen = 25;
      seen = true;
    } else {
      event.RequestMore();
    }
  };
  wxTheApp->Bind(wxEVT_IDLE, watch);
  bool result = false;
  {
    BKImportProgressWindow progress(m_pOwner, "ﾌﾞｯｸﾏｰｸ移行中...");
    const BKImportProgressFn hook = progress.Hook("ﾘﾝｸ");
    result = progress.Run([&] {
      workThread = std::this_thread::get_id();
      if (!hook(1, 4)) return false;
      while (!seen) std::this_thread::yield();  // the test's backstop alarm bounds it
      BKMessageBox("途中のﾒｯｾｰｼﾞ");
      return hook(4, 4);
    });
  }
  wxTheApp->Unbind(wxEVT_IDLE, watch);
  BKGuiTest::Pump();
  EXPECT_TRUE(result);
  EXPECT_EQ(barSeen, 25);
  EXPECT_NE(workThread, windowThread);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"途中のﾒｯｾｰｼﾞ"}));
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_TRUE(m_pOwner->IsEnabled());
}

// ｷｬﾝｾﾙ clicked while the import works between two reports stops it at the next.
TEST_F(ImportProgressWindowTest, CancelWhileTheImportWorksStopsItAtItsNextReport) {
  std::atomic<bool> clicked{false};
  auto click = [&](wxIdleEvent& event) {
    event.Skip();
    wxWindow* w = ProgressWindow();
    if (clicked || !w || Bar() < 10) return event.RequestMore();
    wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
    press.SetEventObject(w->FindWindow(wxID_CANCEL));
    w->GetEventHandler()->ProcessEvent(press);
    clicked = true;
  };
  wxTheApp->Bind(wxEVT_IDLE, click);
  int reports = 0;
  bool result = true;
  {
    BKImportProgressWindow progress(m_pOwner, "ﾌﾞｯｸﾏｰｸ移行中...");
    const BKImportProgressFn hook = progress.Hook("ﾘﾝｸ");
    result = progress.Run([&] {
      ++reports;
      if (!hook(1, 10)) return false;
      while (!clicked) std::this_thread::yield();
      ++reports;
      return hook(2, 10);
    });
  }
  wxTheApp->Unbind(wxEVT_IDLE, click);
  EXPECT_FALSE(result);
  EXPECT_EQ(reports, 2);
  EXPECT_TRUE(m_pOwner->IsEnabled());
}

}  // namespace
