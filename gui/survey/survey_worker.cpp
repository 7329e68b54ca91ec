/*
 * Runs one survey on its own thread and brings its progress, message boxes and credentials prompt
 * to the window's thread. The constructor connects these paths and starts the thread last, once
 * what the run uses is in place. When the run returns, ended is queued to the window, whose owner
 * then calls Finish; destroying the worker earlier cancels the run first.
 */
#include "gui/survey/survey_worker.h"

#include <exception>
#include <utility>

#include <wx/event.h>
#include <wx/thread.h>

#include "gui/survey/credentials_dlg.h"

namespace {

struct BKTypedCredentials {
  bool m_bEntered = false;
  std::string m_strUser;
  std::string m_strPassword;
};

}  // namespace

CSurveyWorker::CSurveyWorker(wxEvtHandler& window, wxWindow* owner, CBKDoc& doc,
                             BKSurveyContext context, std::vector<std::string> folders,
                             std::function<void()> ended)
    : m_window(window),
      m_dlg(m_progress, owner, "調査中...", CProgressDlg::BKFeed::handed),
      m_relay(window, [this](const BKProgressState& state) { m_dlg.ShowState(state); }),
      m_calls(window),
      m_prompt(m_calls, m_progress) {
  m_progress.AddObserver(m_relay);
  // A cancel also ends a wait for the prompt before its dialog shows.
  m_dlg.SetCancelHook([this] { m_calls.Wake(); });
  m_dlg.Show();
  m_previousMessages =
      BKSetMessageHandler([this](const std::string& text, BKIcon icon, BKButtons buttons) {
        return ForwardMessage(text, icon, buttons);
      });
  m_thread = std::jthread([this, &doc, context = std::move(context), folders = std::move(folders),
                           ended = std::move(ended)] {
    try {
      m_result = BKRunSurvey(doc, context, folders, m_progress, &m_prompt);
    } catch (const std::exception&) {
      // Nothing of the run's own throws; what would (memory) must not take
      // the window down with the thread, nor leave it disabled.
      m_result.m_end = BKSurveyEnd::sessionFailed;
    }
    // Queued rather than called, since ended leads to Finish, which joins this very thread.
    m_window.CallAfter(ended);
  });
}

CSurveyWorker::~CSurveyWorker() {
  // Without the cancel, the join below would wait for the survey to run its full length.
  m_progress.Cancel();
  Join();
}

void CSurveyWorker::Join() {
  // Has to come before the join: a run waiting for an answer from the window's thread would wait
  // on while that thread waits for the run.
  m_calls.Close();
  if (m_thread.joinable()) m_thread.join();
  // Join runs a second time when the destructor follows Finish; by then the previous handler has
  // been moved out and must not be installed again.
  if (!m_bRestored) {
    BKSetMessageHandler(std::move(m_previousMessages));
    m_bRestored = true;
  }
  m_progress.RemoveObserver(m_relay);
}

BKSurveyResult CSurveyWorker::Finish() {
  Join();
  m_dlg.Destroy();
  return m_result;
}

BKAnswer CSurveyWorker::ForwardMessage(const std::string& text, BKIcon icon, BKButtons buttons) {
  auto show = [previous = m_previousMessages, text, icon, buttons] {
    return previous ? previous(text, icon, buttons) : BKPrintMessage(text, icon, buttons);
  };
  // The window's thread shows the box directly, as it cannot wait for a call that it would have to
  // process itself.
  if (wxIsMainThread()) return show();
  return m_calls.Call<BKAnswer>(show, BKNegativeAnswer(buttons));
}

bool CSurveyWorker::CForwardedPrompt::AskCredentials(const std::string& url, std::string& user,
                                                     std::string& password) {
  const BKProgress& progress = m_progress;
  BKTypedCredentials typed = m_calls.Call<BKTypedCredentials>(
      [&progress, url] {
        BKTypedCredentials answer;
        // Checked again on the window's thread, because the run may be cancelled between queuing
        // this call and its turn; the default answer then counts as not entered.
        if (progress.IsCancelled()) return answer;
        CCredentialsPrompt prompt;
        answer.m_bEntered = prompt.AskCredentials(url, answer.m_strUser, answer.m_strPassword);
        return answer;
      },
      BKTypedCredentials{}, [&progress] { return progress.IsCancelled(); });
  user = std::move(typed.m_strUser);
  password = std::move(typed.m_strPassword);
  return typed.m_bEntered;
}
