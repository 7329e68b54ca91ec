#include <charconv>
#include <cstdio>
#include <optional>

#include "app/message.h"
#include "app/paths.h"
#include "cli/cli.h"
#include "cli/tab_field.h"
#include "cli/folder_arg.h"
#include "cli/json_output.h"
#include "cli/survey_notify.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_prompt.h"
#include "store/datetime.h"
#include "store/doc.h"
#include "survey/log.h"
#include "survey/progress.h"
#include "survey/survey_run.h"

namespace {

// As a shell reports a command ended by Ctrl+C.
constexpr int kExitCancelled = 130;

}  // namespace

int BKCmdSurvey(BKCliArgs& args) {
  const bool asJson = BKTakeFlag(args.m_args, "--json");
  const bool notify = BKTakeFlag(args.m_args, "--notify");
  // Every option for today's web, for this run only.
  const bool modern = BKTakeFlag(args.m_args, "--modern");
  // Probes at once for this run only, in place of [Survey] Connections.
  std::string jobsText;
  int jobs = 0;
  if (BKTakeOption(args.m_args, "--jobs", jobsText) != BKOption::absent) {
    auto [end, ec] = std::from_chars(jobsText.data(), jobsText.data() + jobsText.size(), jobs);
    if (jobsText.empty() || ec != std::errc() || end != jobsText.data() + jobsText.size() ||
        jobs < 1 || jobs > 64) {
      std::fprintf(stderr, "veldrin: --jobs takes a number from 1 to 64\n");
      return 2;
    }
  }
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  std::string rel;
  if (!BKOptionalFolderArg(args.m_args, "survey", rel)) return 2;
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  CBKDoc doc(paths->m_szDataDir);
  std::vector<std::string> folders;
  bool listed = rel.empty() ? doc.GetAllFolders(folders) : doc.GetFoldersBelow(rel, folders);
  if (!listed) {
    BKMessageBox("ﾃﾞｨｽｸｱｸｾｽ中に内部ｴﾗｰが発生しました", BKIcon::exclamation);
    return 1;
  }

  BKLog log;
  BKSurveyContext context = BKMakeSurveyContext(log, *paths);
  if (jobs > 0) context.m_options.m_nConnections = jobs;
  if (modern) context.m_options.SetModern();
  BKSurveyResult result;
  {  // the line ends, and the stop signals act as before, ahead of the summary
    BKProgress progress;
    BKTerminalProgress line(progress);
    line.Show();
    BKTerminalCredentialsPrompt prompt(&progress);
    result = BKRunSurvey(doc, context, folders, progress, &prompt);
  }
  bool cancelled = false;
  switch (result.m_end) {
    case BKSurveyEnd::sessionFailed:
    case BKSurveyEnd::folderFailed: return 1;
    case BKSurveyEnd::cancelled:
      if (!asJson) std::printf("Survey cancelled.\n");
      cancelled = true;
      break;
    case BKSurveyEnd::completed: break;
  }
  // With --json the document says it all, the changed items included.
  if (asJson)
    BKPrintSurveyJson(doc, result, cancelled);
  else
    std::printf("Surveyed %d bookmark%s: %d updated since the last survey, %d error%s.\n",
                result.m_nSurveyed, result.m_nSurveyed == 1 ? "" : "s", result.m_nUpdated,
                result.m_nErrors, result.m_nErrors == 1 ? "" : "s");
  if (!asJson && result.m_nHttpsSkipped > 0) {
    std::printf(
        "%d https bookmark%s not surveyed: 'veldrin config Https true' or --modern surveys "
        "them.\n",
        result.m_nHttpsSkipped, result.m_nHttpsSkipped == 1 ? " was" : "s were");
  }
  // What a cron job mails: which pages changed, not only how many.
  for (const BKSurveyUpdate& update : result.m_vecUpdated) {
    if (asJson) break;
    std::string time;
    FormatStoredTime(update.m_stTime, time);
    std::printf("%s\t%s\t%s\n", BKTabField(update.m_strFolder).c_str(),
                BKTabField(update.m_strTitle).c_str(), time.c_str());
  }
  if (notify) {
    std::vector<std::string> titles;
    for (const BKSurveyUpdate& update : result.m_vecUpdated) titles.push_back(update.m_strTitle);
    // The window a click opens shows the collection surveyed.
    BKNotifySurveyEnd(titles, paths->m_bHomeGiven ? paths->m_szAppDir : "");
  }
  // A probe's error is stored in its item and is the survey's finding; an item
  // that could not be written is a failure of the run itself.
  if (result.m_nWriteFailures > 0) {
    std::fprintf(stderr, "veldrin: %d bookmark%s could not be written\n", result.m_nWriteFailures,
                 result.m_nWriteFailures == 1 ? "" : "s");
  }
  // The survey itself stands; only a later `changed` and window miss its findings.
  if (!result.m_strRecordError.empty()) {
    std::fprintf(stderr, "veldrin: the survey's record could not be kept: %s\n",
                 result.m_strRecordError.c_str());
  }
  // A script tells a cut-short run from a whole one, whatever else went wrong.
  if (cancelled) return kExitCancelled;
  return result.m_nWriteFailures > 0 ? 1 : 0;
}
