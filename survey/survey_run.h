#pragma once
// One survey over a list of folders: probe every target item, store the new
// time or the error, move the progress, stop on cancel, record LastSearch.

#include <string>
#include <vector>

#include "store/datetime.h"
#include "survey/survey_context.h"

class CBKDoc;
class BKProgress;
class BKCredentialsPrompt;

enum class BKSurveyEnd {
  completed,      // every folder done
  cancelled,      // stopped by the user; items in flight then are left as they were
  sessionFailed,  // "ｾｯｼｮﾝを初期化出来ませんでした"
  folderFailed,   // "ｱｲﾃﾑ取得中にｴﾗｰが発生しました"
};

// An item whose page changed since the previous survey.
struct BKSurveyUpdate {
  std::string m_strFolder;  // "BookMark\\News"
  std::string m_strTitle;
  BKDateTime m_stTime;  // the new update time, as stored
  std::string m_strUrl;    // the URL probed, as stored
  BKDateTime m_stPrevious;  // the update time before the survey (empty if none)
};

struct BKSurveyResult {
  BKSurveyEnd m_end = BKSurveyEnd::completed;
  int m_nSurveyed = 0;       // target items probed
  int m_nUpdated = 0;        // new time, at or after the previous survey (LastSearch), stored
  int m_nErrors = 0;         // items whose probe failed or that could not be written
  int m_nWriteFailures = 0;  // items that could not be written (also in m_nErrors)
  int m_nHttpsSkipped = 0;   // https items refused because the Https option is off
  std::vector<BKSurveyUpdate> m_vecUpdated;  // the m_nUpdated items, in list order
  // Why the survey record (survey/survey_record.h) could not be written; empty
  // when it was, or when the context names none.
  std::string m_strRecordError;
  // Ended normally or by cancel: the window's item pictures now compare with
  // LastSearch (it keeps its own flag from this).
  bool m_bSearchedSinceStart = false;
};

// Runs the loop; messages of the run go through the message seam. Each probed
// item is re-read under its lock just before its write and only its time and
// status change: an item deleted meanwhile stays deleted, one that is no longer
// a target (or now has another URL) is left alone, other edits are kept. Ended
// normally or by cancel: m_bSearchedSinceStart set and LastSearch written
// through the context as the time the run started (Japan time); the context's
// own LastSearch stays the start-up value, and the survey record replaced
// when the context names one. The caller refreshes its views.
BKSurveyResult BKRunSurvey(CBKDoc& doc, const BKSurveyContext& context,
                           const std::vector<std::string>& folders, BKProgress& progress,
                           BKCredentialsPrompt* prompt);
