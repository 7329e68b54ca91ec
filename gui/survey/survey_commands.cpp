/*
 * Starts surveys for the window, one at a time, and cleans up after each. Both survey commands
 * gather a folder list and pass it to Start, which creates the worker; m_pWorker being set is what
 * marks a run as going. The worker queues OnEnded on the window's thread, where the worker is
 * finished and dropped, the views are brought up to date and the owner is told.
 */
#include "gui/survey/survey_commands.h"

#include <utility>

#include <wx/utils.h>
#include <wx/window.h>

#include "gui/views/app_state.h"
#include "app/message.h"
#include "gui/survey/show_log.h"
#include "gui/survey/survey_worker.h"
#include "gui/views/folder_target.h"
#include "store/doc.h"
#include "survey/survey_options.h"

wxDEFINE_EVENT(BK_EVT_SURVEY_ENDED, wxCommandEvent);

namespace {
const char* const kDiskError = "ﾃﾞｨｽｸｱｸｾｽ中に内部ｴﾗｰが発生しました";
}  // namespace

CSurveyCommands::CSurveyCommands(wxWindow* owner, CBKDoc& doc, BKFolderTarget& folders,
                                 const BKSurveyContext& context, BKAppState& appState,
                                 std::function<void(const wxString&)> showStatus)
    : m_pOwner(owner),
      m_doc(doc),
      m_folders(folders),
      m_context(context),
      m_appState(appState),
      m_showStatus(std::move(showStatus)) {}

CSurveyCommands::~CSurveyCommands() = default;

bool CSurveyCommands::MaySurveyFromSelected() const {
  std::string path;
  return !IsRunning() && m_folders.SelectedFolder(path) != BKSelected::updatedPages;
}

void CSurveyCommands::SurveyAll() {
  if (IsRunning()) return wxBell();
  std::vector<std::string> folders;
  if (!m_doc.GetAllFolders(folders)) {
    BKMessageBox(kDiskError);
    return;
  }
  Start(std::move(folders));
}

// The updated pages node answers with a bell, like a run already going; a selection that is
// otherwise no folder, or whose subfolders cannot be read, gets the disk error message.
void CSurveyCommands::SurveyFromSelected() {
  std::string path;
  const BKSelected selected = m_folders.SelectedFolder(path);
  if (IsRunning() || selected == BKSelected::updatedPages) return wxBell();
  std::vector<std::string> folders;
  if (selected != BKSelected::folder || !m_doc.GetFoldersBelow(path, folders)) {
    BKMessageBox(kDiskError);
    return;
  }
  Start(std::move(folders));
}

void CSurveyCommands::ShowLog() { BKShowLog(m_context.m_strLogPath); }

void CSurveyCommands::Start(std::vector<std::string> folders) {
  // As the settings dialog left them, which may be after start-up.
  BKSurveyContext context = m_context;
  // The options go into this run's copy, so a change in the settings file takes effect at the next
  // start without touching the shared m_context.
  context.m_options = BKLoadSurveyOptions(context.m_strSettingsFile);
  m_pWorker = std::make_unique<CSurveyWorker>(*this, m_pOwner, m_doc, std::move(context),
                                              std::move(folders), [this] { OnEnded(); });
}

void CSurveyCommands::OnEnded() {
  // The progress window goes before the views refresh.
  const BKSurveyResult result = m_pWorker->Finish();
  // Makes IsRunning false before the views refresh and the event goes out, so a handler of that
  // event finds the commands free for another run.
  m_pWorker.reset();
  if (result.m_bSearchedSinceStart) m_appState.m_bSearchedSinceStart = 1;
  if (result.m_nHttpsSkipped > 0 && m_showStatus) {
    m_showStatus(
        wxString::Format(L"https のﾌﾞｯｸﾏｰｸ %d 件は調査していません (ﾂｰﾙ → 設定... で調査できます)",
                         result.m_nHttpsSkipped));
  }
  if (result.m_end == BKSurveyEnd::completed || result.m_end == BKSurveyEnd::cancelled)
    m_folders.RefreshItems();
  wxCommandEvent ended(BK_EVT_SURVEY_ENDED);
  // The event carries how the run ended as its int. ProcessEvent calls the handlers at once,
  // before OnEnded returns.
  ended.SetInt(static_cast<int>(result.m_end));
  ended.SetEventObject(m_pOwner);
  m_pOwner->GetEventHandler()->ProcessEvent(ended);
}
