#pragma once
// The window's survey commands: the whole collection or the branch below the
// selected folder, on a worker (CSurveyWorker) while the window goes on, and
// the log. The frame binds them. When a run has ended, the list shows the
// selected node again, the status bar tells of https bookmarks left out, and
// BK_EVT_SURVEY_ENDED goes to the owner.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>

#include "survey/survey_context.h"

class BKFolderTarget;
struct BKAppState;
class CBKDoc;
class CSurveyWorker;
class wxWindow;

// Sent to the owner (on the window's thread) once a run has ended and the
// views were refreshed.
wxDECLARE_EVENT(BK_EVT_SURVEY_ENDED, wxCommandEvent);

class CSurveyCommands : public wxEvtHandler {
 public:
  // owner: the window the progress window stands on (disabled during a run);
  // showStatus: puts a text into the status bar. Every argument outlives the
  // commands.
  // appState: where a run's end is marked (the frame's; outlives the commands).
  CSurveyCommands(wxWindow* owner, CBKDoc& doc, BKFolderTarget& folders,
                  const BKSurveyContext& context, BKAppState& appState,
                  std::function<void(const wxString&)> showStatus);
  // A run still going is cancelled and joined.
  ~CSurveyCommands() override;

  void SurveyAll();
  void SurveyFromSelected();
  void ShowLog();

  // While a run is going the document's items are the run's.
  bool IsRunning() const { return m_pWorker != nullptr; }
  // The updated pages are no folder to survey below.
  bool MaySurveyFromSelected() const;

 private:
  void Start(std::vector<std::string> folders);
  void OnEnded();

  wxWindow* m_pOwner;
  CBKDoc& m_doc;
  BKFolderTarget& m_folders;
  const BKSurveyContext& m_context;
  BKAppState& m_appState;
  std::function<void(const wxString&)> m_showStatus;
  std::unique_ptr<CSurveyWorker> m_pWorker;
};
