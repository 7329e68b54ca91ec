#pragma once
// One survey over a list of folders: probe every target item, store the new
// time or the error, move the progress, stop on cancel, record LastSearch.

#include <string>
#include <vector>

class CBKDoc;
class BKProgress;
class BKCredentialsPrompt;

enum class BKSurveyEnd {
  completed,     // every folder done
  cancelled,     // stopped by the user after the item in hand
  sessionFailed, // "ｾｯｼｮﾝを初期化出来ませんでした"
  folderFailed,  // "ｱｲﾃﾑ取得中にｴﾗｰが発生しました"
};

struct BKSurveyResult {
  BKSurveyEnd m_end = BKSurveyEnd::completed;
  int m_nSurveyed = 0;  // target items probed
  int m_nUpdated = 0;   // new time at or after the previous survey (LastSearch)
  int m_nErrors = 0;    // probes that failed
};

// Runs the loop; messages of the run go through the message seam. Ended
// normally or by cancel: g_appState.m_bSearchedSinceStart = 1 and LastSearch
// written. The caller refreshes its views.
BKSurveyResult BKRunSurvey(CBKDoc& doc, const std::vector<std::string>& folders,
                           BKProgress& progress, BKCredentialsPrompt* prompt);
