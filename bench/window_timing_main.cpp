// veldrin_window_timing: the program's window on a collection, timing one
// thing a user waits for: a large folder chosen in the tree, until the list
// shows all its rows and the window has nothing left to do. veldrin_speed runs
// it under a virtual display.
// Usage: veldrin_window_timing HOME FOLDER ROWS   (FOLDER: a folder right below BookMark,
//        or "-updated" for the updated pages node, timed after the start-up read of the record)
// Prints the seconds and, after them, the longest the window went without
// handling an event meanwhile; exits 1 when the list did not fill within a minute.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <wx/init.h>
#include <wx/timer.h>

#include "gui/app/bkapp.h"
#include "gui/app/main_frame.h"
#include "gui/views/list_view.h"
#include "gui/views/tree_view.h"

namespace {

int g_nStatus = 1;

class CTimingApp : public CBKApp {
 public:
  CTimingApp(std::string home, std::string folder, long rows)
      : CBKApp(std::move(home)), m_strFolder(std::move(folder)), m_nRows(rows) {}

  bool OnInit() override {
    if (!CBKApp::OnInit()) return false;
    m_pFrame = dynamic_cast<CMainFrame*>(GetTopWindow());
    if (!m_pFrame) return false;
    Bind(wxEVT_IDLE, &CTimingApp::OnIdleStep, this);
    // A message box or a list that never fills ends the run instead of hanging it.
    m_timeout.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Fail("the list did not fill"); });
    m_timeout.StartOnce(60000);
    // A tick every 10 ms: the longest gap between two is the longest the
    // window did not answer.
    m_ticker.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      const auto now = std::chrono::steady_clock::now();
      if (m_step == Step::waitFilled) m_longestGap = std::max(m_longestGap, now - m_lastTick);
      m_lastTick = now;
    });
    m_ticker.Start(10);
    return true;
  }

 private:
  enum class Step { waitShown, select, waitFilled, done };

  void OnIdleStep(wxIdleEvent& event) {
    event.Skip();
    switch (m_step) {
      case Step::waitShown:
        // The first idle time after the window is on screen: start-up is over.
        if (m_pFrame->IsShownOnScreen() && !m_pFrame->GetListView()->LoadingUpdatedPages())
          m_step = Step::select;
        event.RequestMore();
        break;
      case Step::select:
        Select();
        event.RequestMore();
        break;
      case Step::waitFilled:
        if (m_pFrame->GetListView()->GetItemCount() == m_nRows &&
            !m_pFrame->GetListView()->LoadingUpdatedPages())
          Finish();
        else
          event.RequestMore();
        break;
      case Step::done: break;
    }
  }

  void Select() {
    CFriendTreeView* tree = m_pFrame->GetTreeView();
    if (m_strFolder == "-updated") {
      m_start = m_lastTick = std::chrono::steady_clock::now();
      tree->SelectItem(tree->GetUpdatedPagesItem());
      m_step = Step::waitFilled;
      return;
    }
    const wxTreeItemId bookMark = tree->GetBookMarkItem();
    wxTreeItemIdValue cookie;
    wxTreeItemId node;
    for (wxTreeItemId c = tree->GetFirstChild(bookMark, cookie); c.IsOk();
         c = tree->GetNextChild(bookMark, cookie)) {
      if (tree->GetItemText(c).utf8_string() == m_strFolder) node = c;
    }
    if (!node.IsOk()) return Fail("no folder " + m_strFolder + " in the tree");
    m_start = m_lastTick = std::chrono::steady_clock::now();
    tree->SelectItem(node);
    m_step = Step::waitFilled;
  }

  void Finish() {
    // Idle comes after the toolkit's drawing; Update draws anything still pending.
    m_pFrame->GetListView()->Update();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - m_start;
    const std::chrono::duration<double> gap = m_longestGap;
    std::printf("%.4f %.4f\n", took.count(), gap.count());
    std::fflush(stdout);
    g_nStatus = 0;
    End();
  }

  void Fail(const std::string& why) {
    std::fprintf(stderr, "veldrin_window_timing: %s\n", why.c_str());
    g_nStatus = 1;
    End();
  }

  void End() {
    m_step = Step::done;
    m_timeout.Stop();
    m_ticker.Stop();
    m_pFrame->Destroy();
    ExitMainLoop();
  }

  std::string m_strFolder;
  long m_nRows;
  CMainFrame* m_pFrame = nullptr;
  Step m_step = Step::waitShown;
  std::chrono::steady_clock::time_point m_start, m_lastTick;
  std::chrono::steady_clock::duration m_longestGap{};
  wxTimer m_timeout, m_ticker;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: veldrin_window_timing HOME FOLDER ROWS\n");
    return 2;
  }
  wxApp::SetInstance(new CTimingApp(argv[1], argv[2], std::atol(argv[3])));
  // Our arguments are not the toolkit's.
  int wxArgc = 1;
  if (wxEntry(wxArgc, argv) == -1) return 1;
  return g_nStatus;
}
