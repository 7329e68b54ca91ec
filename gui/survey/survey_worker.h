#pragma once
// One survey of the window, run on a thread of its own, so that the window's
// event loop goes on (repaints, ｷｬﾝｾﾙ) and is never pumped from inside the
// run. Everything the run calls happens on that thread: the progress model's
// observers, the credentials prompt, the message boxes and the item writes.
// What the user sees is handed to the window's thread: progress redraws (at
// most every 100 ms), each message box and each credentials prompt, for which
// the run waits. The window must leave the document's items alone until the
// run has ended.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/message.h"
#include "gui/widgets/progress_relay.h"
#include "gui/widgets/window_thread_calls.h"
#include "gui/widgets/progress_dlg.h"
#include "survey/probe.h"
#include "survey/progress.h"
#include "survey/survey_run.h"

class CBKDoc;
class wxEvtHandler;
class wxWindow;

class CSurveyWorker {
 public:
  // Shows the progress window over owner (disabling it) and starts the run.
  // window: where calls to the window's thread are queued, ended among them,
  // which comes once the run has returned; it outlives the worker. doc and
  // context outlive the worker too.
  CSurveyWorker(wxEvtHandler& window, wxWindow* owner, CBKDoc& doc, BKSurveyContext context,
                std::vector<std::string> folders, std::function<void()> ended);
  // A run still going is cancelled, released from whatever it waits for on
  // the window, and joined.
  ~CSurveyWorker();
  CSurveyWorker(const CSurveyWorker&) = delete;
  CSurveyWorker& operator=(const CSurveyWorker&) = delete;

  // After ended: joins the thread, removes the progress window and gives the
  // message boxes back to the window's thread alone. The run's result.
  BKSurveyResult Finish();

 private:
  // The run's credentials prompt: the window's dialog, on the window's
  // thread. A cancel of the run answers it with false, shown or not.
  class CForwardedPrompt : public BKCredentialsPrompt {
   public:
    CForwardedPrompt(BKWindowThreadCalls& calls, const BKProgress& progress)
        : m_calls(calls), m_progress(progress) {}
    bool AskCredentials(const std::string& url, std::string& user, std::string& password) override;

   private:
    BKWindowThreadCalls& m_calls;
    const BKProgress& m_progress;
  };

  // The message seam while the run is going: a box asked for on the run's
  // thread is shown on the window's, the run waiting for the answer.
  BKAnswer ForwardMessage(const std::string& text, BKIcon icon, BKButtons buttons);
  // Stops the thread and restores the message seam; idempotent.
  void Join();

  wxEvtHandler& m_window;
  BKProgress m_progress;
  CProgressDlg m_dlg;
  BKProgressRelay m_relay;
  BKWindowThreadCalls m_calls;
  CForwardedPrompt m_prompt;
  BKMessageHandler m_previousMessages;
  bool m_bRestored = false;
  BKSurveyResult m_result;  // written by the thread, read after the join
  std::jthread m_thread;
};
