// veldrin_window_timing: the program's window on a collection, timing one
// thing a user waits for. veldrin_speed runs it under a virtual display.
// Usage: veldrin_window_timing HOME WHAT ROWS
//   WHAT: a folder right below BookMark, chosen in the tree, until the list
//         shows ROWS rows and the window has nothing left to do;
//         "-updated": the updated pages node the same way, timed after the
//         start-up read of the record;
//         "-survey": 全て調査 from the menu, until the run has ended (ROWS is
//         not used); every message box is answered with its first button.
// Prints the seconds, the longest the window went without handling an event
// meanwhile and the CPU time the program took meanwhile (every thread); exits 1 when the work did not end in time (a
// survey that did not complete counts as not ended).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <wx/init.h>
#include <wx/timer.h>

#include "app/message.h"
#include "gui/app/bkapp.h"
#include "gui/app/main_frame.h"
#include "gui/survey/survey_commands.h"
#include "gui/views/list_view.h"
#include "gui/views/tree_view.h"
#include "gui/widgets/command_ids.h"
#include "survey/survey_run.h"

namespace {

int g_nStatus = 1;

class CTimingApp : public CBKApp {
 public:
  CTimingApp(std::string home, std::string what, long rows)
      : CBKApp(std::move(home)), m_strWhat(std::move(what)), m_nRows(rows) {}

  bool OnInit() override {
    if (!CBKApp::OnInit()) return false;
    m_pFrame = dynamic_cast<CMainFrame*>(GetTopWindow());
    if (!m_pFrame) return false;
    // Nobody is there to click: a question gets its first button, and the
    // text goes to standard error.
    BKSetMessageHandler(BKPrintMessage);
    Bind(wxEVT_IDLE, &CTimingApp::OnIdleStep, this);
    m_pFrame->Bind(BK_EVT_SURVEY_ENDED, [this](wxCommandEvent& event) {
      event.Skip();
      if (m_step != Step::waitFilled) return;
      if (event.GetInt() == static_cast<int>(BKSurveyEnd::completed))
        Finish();
      else
        Fail("the survey did not complete");
    });
    // Work that never ends stops the run instead of hanging it.
    m_timeout.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Fail("not done in time"); });
    m_timeout.StartOnce(IsSurvey() ? 900000 : 60000);
    // A tick every 10 ms (50 ms during a survey, whose minute of ticks would
    // otherwise add work of their own): the longest gap between two is the
    // longest the window did not answer.
    m_ticker.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      const auto now = std::chrono::steady_clock::now();
      if (m_step == Step::waitFilled) m_longestGap = std::max(m_longestGap, now - m_lastTick);
      m_lastTick = now;
    });
    m_ticker.Start(IsSurvey() ? 50 : 10);
    return true;
  }

 private:
  enum class Step { waitShown, select, waitFilled, done };

  bool IsSurvey() const { return m_strWhat == "-survey"; }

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
        // A survey ends with its event.
        if (IsSurvey()) break;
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
    if (IsSurvey()) {
      Start();
      // As the menu bar delivers it: to the frame, whose table runs it.
      wxCommandEvent command(wxEVT_MENU, ID_SURVEY_ALL);
      command.SetEventObject(m_pFrame);
      m_pFrame->ProcessWindowEvent(command);
      if (m_step == Step::waitFilled && !m_pFrame->IsSurveyRunning())
        Fail("the survey did not start");
      return;
    }
    if (m_strWhat == "-updated") {
      Start();
      tree->SelectItem(tree->GetUpdatedPagesItem());
      return;
    }
    const wxTreeItemId bookMark = tree->GetBookMarkItem();
    wxTreeItemIdValue cookie;
    wxTreeItemId node;
    for (wxTreeItemId c = tree->GetFirstChild(bookMark, cookie); c.IsOk();
         c = tree->GetNextChild(bookMark, cookie)) {
      if (tree->GetItemText(c).utf8_string() == m_strWhat) node = c;
    }
    if (!node.IsOk()) return Fail("no folder " + m_strWhat + " in the tree");
    Start();
    tree->SelectItem(node);
  }

  static double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }

  void Start() {
    m_dCpuAtStart = CpuSeconds();
    m_start = m_lastTick = std::chrono::steady_clock::now();
    m_step = Step::waitFilled;
  }

  void Finish() {
    // Idle comes after the toolkit's drawing; Update draws anything still pending.
    m_pFrame->GetListView()->Update();
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> took = now - m_start;
    // The stretch since the last tick counts too: work shorter than a tick
    // has that as its gap.
    const std::chrono::duration<double> gap = std::max(m_longestGap, now - m_lastTick);
    std::printf("%.4f %.4f %.4f\n", took.count(), gap.count(), CpuSeconds() - m_dCpuAtStart);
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
    if (m_step == Step::done) return;
    m_step = Step::done;
    m_timeout.Stop();
    m_ticker.Stop();
    // Closing the frame cancels and joins a survey still going.
    m_pFrame->Destroy();
    ExitMainLoop();
  }

  std::string m_strWhat;
  long m_nRows;
  CMainFrame* m_pFrame = nullptr;
  Step m_step = Step::waitShown;
  std::chrono::steady_clock::time_point m_start, m_lastTick;
  double m_dCpuAtStart = 0;
  std::chrono::steady_clock::duration m_longestGap{};
  wxTimer m_timeout, m_ticker;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: veldrin_window_timing HOME WHAT ROWS\n");
    return 2;
  }
  wxApp::SetInstance(new CTimingApp(argv[1], argv[2], std::atol(argv[3])));
  // Our arguments are not the toolkit's.
  int wxArgc = 1;
  if (wxEntry(wxArgc, argv) == -1) return 1;
  return g_nStatus;
}
