#include "survey/survey_run.h"

#include "app/app_state.h"
#include "app/message.h"
#include "app/paths.h"
#include "app/settings.h"
#include "store/datetime.h"
#include "store/doc.h"
#include "survey/log.h"
#include "survey/probe.h"
#include "survey/progress.h"

namespace {

const char* const kRoot = "BookMark";

// Probes one target item and writes it back; counts what happened.
void SurveyItem(CBKDoc& doc, CBKProbe& probe, BKProgress& progress, const std::string& folder,
                BKItem& item, const BKDateTime* lastSearch, BKSurveyResult& result) {
  progress.m_strStatusPrefix = item.m_strURL;
  std::string text;
  ++result.m_nSurveyed;
  if (probe.ProbeUrl(item.m_strURL, text)) {
    BKDateTime updated;
    // A text that is no date leaves the item as it was (it is still written).
    if (ParseServerTime(text, updated)) {
      item.m_stLastUpdate = updated;
      item.m_strSearchedStatus.clear();
      if (!lastSearch || IsAtOrAfter(updated, *lastSearch)) ++result.m_nUpdated;
    }
  } else {
    item.m_strSearchedStatus = text;
    ++result.m_nErrors;
  }
  if (!doc.WriteItem(folder + "\\" + item.m_strTitle, item)) {
    BKMessageBox("Itemの作成に失敗しました", BKIcon::exclamation);
  }
}

}  // namespace

BKSurveyResult BKRunSurvey(CBKDoc& doc, const std::vector<std::string>& folders,
                           BKProgress& progress, BKCredentialsPrompt* prompt) {
  BKSurveyResult result;
  CBKProbe probe(progress, g_surveyLog, prompt);
  if (!probe.OpenSurveySession(g_paths.m_szLogPath)) {
    BKMessageBox("ｾｯｼｮﾝを初期化出来ませんでした", BKIcon::exclamation);
    probe.CloseSurveySession();
    result.m_end = BKSurveyEnd::sessionFailed;
    return result;
  }

  // Without a readable earlier survey time every new time counts as updated.
  BKDateTime lastSearchTime;
  const BKDateTime* lastSearch = nullptr;
  if (!g_paths.m_strLastSearch.empty() && ParseStoredTime(g_paths.m_strLastSearch, lastSearchTime)) {
    lastSearch = &lastSearchTime;
  }

  // The whole tree, also when only a branch is surveyed.
  BKFolderInfo info;
  long long total = doc.GetFolderInfo(kRoot, info) ? info.m_nFiles : 0;
  long long done = 0;
  progress.m_nTotal = static_cast<int>(total);
  progress.m_nDone = 0;

  for (const std::string& folder : folders) {
    BKItemList items;
    if (!doc.ReadFolderItems(folder, items)) {
      BKMessageBox("ｱｲﾃﾑ取得中にｴﾗｰが発生しました", BKIcon::exclamation);
      probe.CloseSurveySession();
      result.m_end = BKSurveyEnd::folderFailed;
      return result;
    }
    for (BKItem& item : items) {
      if (item.m_bSearchTaisyo) SurveyItem(doc, probe, progress, folder, item, lastSearch, result);
      ++done;
      progress.m_nDone = static_cast<int>(done);
      progress.SetProgress(static_cast<int>(100 * (done + 1) / (total + 1)));
      // Seen only here: the item in hand is always finished and written first.
      if (progress.IsCancelled()) {
        result.m_end = BKSurveyEnd::cancelled;
        break;
      }
    }
    if (result.m_end == BKSurveyEnd::cancelled) break;
  }
  progress.SetProgress(100);

  g_appState.m_bSearchedSinceStart = 1;
  probe.CloseSurveySession();
  // The time at the end of the run, not at its start.
  std::string now;
  if (FormatStoredTime(BKNow(), now)) {
    BKWriteProfileString(BK_SETTINGS_SECTION, BK_LAST_SEARCH_ENTRY, now);
  }
  return result;
}
