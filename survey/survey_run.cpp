#include "survey/survey_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "app/message.h"
#include "store/datetime.h"
#include "store/doc.h"
#include "store/file_update.h"
#include "survey/log.h"
#include "survey/page_text_verdict.h"
#include "survey/probe.h"
#include "survey/probe_result.h"
#include "survey/progress.h"
#include "survey/survey_engine.h"
#include "survey/survey_record.h"
#include "survey/text_cache.h"
#include "survey/url_display.h"
#include "survey/validator.h"

namespace {

const char* const kRoot = "BookMark";

// What one probe found out, to be applied to the item as it is on disk.
struct ProbeOutcome {
  bool m_bFailed = false;
  bool m_bSetTime = false;
  bool m_bNew = false;  // the time is at or after the previous survey
  BKDateTime m_stTime;
  bool m_bSetStatus = false;
  std::string m_strStatus;
  bool m_bValidator = false;  // compare it with the stored one; m_stTime if it differs
  BKValidator m_validator;
  // A fetched body whose text is compared (BKJudgeBody); m_stTime if it changed.
  // Only the fingerprint: the change is kept until the batch commits.
  bool m_bBody = false;
  std::string m_strETag;
  std::string m_strBodyHash;
  BKPageText m_fingerprint;  // m_strText left empty
};

// Stores what a fetched body gave and dates the item when its text (or,
// without usable text, its ETag or bytes) changed. Every validator is kept,
// so switching the text comparison on or off dates nothing.
bool JudgeBody(BKItem& item, const ProbeOutcome& outcome) {
  const BKBodyValidators stored{item.m_strValidatorETag, item.m_strValidatorHash,
                                item.m_strValidatorText};
  const BKBodyVerdict verdict =
      BKJudgeBody(stored, outcome.m_strETag, outcome.m_strBodyHash, &outcome.m_fingerprint);
  item.m_strValidatorETag = verdict.m_store.m_strETag;
  item.m_strValidatorHash = verdict.m_store.m_strHash;
  item.m_strValidatorText = verdict.m_store.m_strText;
  if (verdict.m_bChanged) item.m_stLastUpdate = outcome.m_stTime;
  return verdict.m_bChanged;
}

// Feeds the engine folder by folder and writes each item back as its probe
// ends. Everything here runs on the thread that called BKRunSurvey.
class SurveyLoop : public BKSurveyFeed {
 public:
  SurveyLoop(CBKDoc& doc, const std::vector<std::string>& folders, BKProgress& progress,
             const BKDateTime* lastSearch, long long total, BKSurveyResult& result,
             BKTextCache* cache)
      : m_pCache(cache),
        m_doc(doc),
        m_folders(folders),
        m_progress(progress),
        m_pLastSearch(lastSearch),
        m_nTotal(total),
        m_result(result) {}

  // One folder at a time, when the engine runs short of items: a folder that
  // cannot be read ends the run after the items in flight.
  bool NextItems(std::vector<BKSurveyItem>& items) override {
    if (m_nFolder >= m_folders.size()) return false;
    const size_t folder = m_nFolder++;
    BKItemList listed;
    if (!m_doc.ReadFolderItems(m_folders[folder], listed)) {
      BKMessageBox("ｱｲﾃﾑ取得中にｴﾗｰが発生しました", BKIcon::exclamation);
      m_result.m_end = BKSurveyEnd::folderFailed;
      return false;
    }
    for (BKItem& item : listed) {
      const bool target = item.m_bSearchTaisyo;
      items.push_back(
          {item.m_strURL, target, BKProbeKnown{item.m_strValidatorETag, item.m_stLastUpdate}});
      if (target) m_targets.emplace(m_nListed, Target{folder, std::move(item)});
      ++m_nListed;
    }
    return true;
  }

  bool ItemDone(long index, const BKProbeResult* result) override {
    auto it = m_targets.find(index);
    if (result && it != m_targets.end()) {
      SurveyItem(index, it->second, *result);
      m_targets.erase(it);
    }
    ++m_nDone;
    m_progress.m_nDone = static_cast<int>(m_nDone);
    m_progress.SetProgress(static_cast<int>(100 * (m_nDone + 1) / (m_nTotal + 1)));
    // The engine drops the items in flight at a cancel; one that ended
    // before is written first.
    if (!m_progress.IsCancelled()) return true;
    if (m_result.m_end == BKSurveyEnd::completed) m_result.m_end = BKSurveyEnd::cancelled;
    return false;
  }

  // Lists the updated items and makes the batch's writes durable; a write
  // refused there counts as well.
  void Finish() {
    // In list order, whichever probe ended first.
    std::sort(m_updated.begin(), m_updated.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& update : m_updated) m_result.m_vecUpdated.push_back(std::move(update.second));
    m_updated.clear();
    if (m_batch.Finish()) return;
    for (const std::string& path : m_batch.FailedPaths()) {
      ++m_result.m_nWriteFailures;
      if (!m_probeFailed.count(path)) ++m_result.m_nErrors;
      BKMessageBox("Itemの作成に失敗しました", BKIcon::exclamation);
    }
  }

 private:
  struct Target {
    size_t m_nFolder;
    BKItem m_listed;
  };

  // Writes the outcome of one target item's probe (as listed) back.
  void SurveyItem(long index, const Target& target, const BKProbeResult& result) {
    const BKItem& listed = target.m_listed;
    const std::string& folder = m_folders[target.m_nFolder];
    // Shown in the progress line: never with a password.
    m_progress.m_strStatusPrefix = BKUrlForDisplay(listed.m_strURL);
    m_progress.m_strLastDone = m_progress.m_strStatusPrefix;
    ++m_result.m_nSurveyed;
    m_progress.m_nSurveyed = m_result.m_nSurveyed;
    if (BKRefusedAsHttps(listed.m_strURL, result)) ++m_result.m_nHttpsSkipped;
    ProbeOutcome outcome = Outcome(result);
    const std::string itemRel = folder + "\\" + listed.m_strTitle;
    bool written = Write(itemRel, listed.m_strURL, outcome);
    if (written && m_bUpdated) {
      m_updated.emplace_back(index, BKSurveyUpdate{folder, listed.m_strTitle, outcome.m_stTime,
                                                   listed.m_strURL, listed.m_stLastUpdate});
    }
    // Only a text that counted goes to the cache, so that it shows what the item's date says.
    if (written && m_pCache && result.m_page && result.m_page->m_status == BKPageTextStatus::text) {
      m_pCache->Put(listed.m_strURL, result.m_page->m_strText);
    }
    if (outcome.m_bFailed) m_probeFailed.insert(m_doc.ItemFullPath(itemRel));
    if (outcome.m_bFailed || !written) ++m_result.m_nErrors;
  }

  ProbeOutcome Outcome(const BKProbeResult& result) {
    ProbeOutcome outcome;
    const std::string& text = result.m_strText;
    if (!result.m_bOk) {
      outcome.m_bFailed = true;
      outcome.m_bSetStatus = true;
      outcome.m_strStatus = text;
      return outcome;
    }
    if (result.m_bBody) {
      outcome.m_bSetStatus = true;
      outcome.m_bBody = true;
      outcome.m_strETag = result.m_strETag;
      outcome.m_strBodyHash = result.m_strBodyHash;
      if (result.m_page) {
        outcome.m_fingerprint.m_status = result.m_page->m_status;
        outcome.m_fingerprint.m_strFingerprint = result.m_page->m_strFingerprint;
      }
      outcome.m_stTime = BKNow();
      return outcome;
    }
    if (result.m_bValidator) {
      outcome.m_bSetStatus = true;
      outcome.m_bValidator = true;
      outcome.m_validator = result.m_validator;
      outcome.m_stTime = BKNow();
      return outcome;
    }
    BKDateTime updated;
    // A text that is no date leaves time and status as they were.
    if (!ParseServerTime(text, updated)) return outcome;
    outcome.m_bSetStatus = true;
    // A date the stored form cannot hold (before 1970) keeps the stored one:
    // an empty LAST_UPDATE would lose a known date.
    if (!BKIsStorableTime(updated)) return outcome;
    outcome.m_bSetTime = true;
    outcome.m_stTime = updated;
    outcome.m_bNew = !m_pLastSearch || IsAtOrAfter(updated, *m_pLastSearch);
    return outcome;
  }

  // False when the item could not be written (message shown).
  bool Write(const std::string& itemRel, const std::string& probedUrl,
             const ProbeOutcome& outcome) {
    // Read right after UpdateItem. The change holds copies: the batch asks it
    // again at its commit, on the commit's own thread, when another program
    // rewrote the item meanwhile.
    struct Applied {
      std::atomic<bool> m_bApplied{false};
      std::atomic<bool> m_bChanged{false};  // a validator differs from the stored one
    };
    auto applied = std::make_shared<Applied>();
    m_bUpdated = false;
    auto change = [applied, outcome, probedUrl](BKItem& item) {
      // Switched off or pointed elsewhere during the run: not ours to change.
      if (!item.m_bSearchTaisyo || item.m_strURL != probedUrl) return false;
      if (outcome.m_bSetTime) item.m_stLastUpdate = outcome.m_stTime;
      if (outcome.m_bSetStatus) item.m_strSearchedStatus = outcome.m_strStatus;
      if (outcome.m_bValidator) {
        applied->m_bChanged = BKApplyValidator(item, outcome.m_validator, outcome.m_stTime);
      }
      if (outcome.m_bBody) applied->m_bChanged = JudgeBody(item, outcome);
      applied->m_bApplied = true;
      return true;
    };
    switch (m_doc.UpdateItem(itemRel, change, &m_batch)) {
      case BKItemUpdate::written:
      case BKItemUpdate::unchanged:
        if (applied->m_bApplied && (outcome.m_bNew || applied->m_bChanged)) {
          ++m_result.m_nUpdated;
          m_bUpdated = true;
        }
        return true;
      case BKItemUpdate::vanished:  // deleted during the run: stays deleted
        return true;
      case BKItemUpdate::failed: break;
    }
    ++m_result.m_nWriteFailures;
    BKMessageBox("Itemの作成に失敗しました", BKIcon::exclamation);
    return false;
  }

  BKTextCache* m_pCache;
  CBKDoc& m_doc;
  const std::vector<std::string>& m_folders;
  BKProgress& m_progress;
  const BKDateTime* m_pLastSearch;
  const long long m_nTotal;
  BKSurveyResult& m_result;
  size_t m_nFolder = 0;                        // the next folder to list
  long m_nListed = 0;                          // items handed to the engine
  long long m_nDone = 0;                       // items ended
  std::unordered_map<long, Target> m_targets;  // target items in flight, by index
  BKWriteBatch m_batch;                        // one for the run: durability paid once
  std::set<std::string> m_probeFailed;         // full paths, so that no item counts twice
  std::vector<std::pair<long, BKSurveyUpdate>> m_updated;  // by list index, for m_vecUpdated
  bool m_bUpdated = false;  // the last Write stored a time new since LastSearch
};

// The record of a survey that ended: its counts and what it found.
BKSurveyRecord BKMakeSurveyRecord(const BKSurveyResult& result, const std::string& started) {
  BKSurveyRecord record;
  record.m_strStarted = started;
  record.m_strEnded = BKRecordNow();
  record.m_bCancelled = result.m_end == BKSurveyEnd::cancelled;
  record.m_nSurveyed = result.m_nSurveyed;
  record.m_nUpdated = result.m_nUpdated;
  record.m_nErrors = result.m_nErrors;
  record.m_nHttpsSkipped = result.m_nHttpsSkipped;
  for (const BKSurveyUpdate& update : result.m_vecUpdated) {
    BKRecordItem item;
    item.m_strFolder = update.m_strFolder;
    item.m_strTitle = update.m_strTitle;
    item.m_strUrl = BKUrlForDisplay(update.m_strUrl);
    FormatStoredTime(update.m_stPrevious, item.m_strPrevious);
    FormatStoredTime(update.m_stTime, item.m_strUpdated);
    record.m_vecItems.push_back(std::move(item));
  }
  return record;
}

}  // namespace

BKSurveyResult BKRunSurvey(CBKDoc& doc, const BKSurveyContext& context,
                           const std::vector<std::string>& folders, BKProgress& progress,
                           BKCredentialsPrompt* prompt) {
  BKSurveyResult result;
  // A page that changes after its item was probed must count as new next time.
  const BKDateTime started = BKNow();
  const std::string startedIso = BKRecordNow();
  BKLog& log = context.m_log;
  if (log.OpenLog(context.m_strLogPath)) log.WriteLogStart();
  BKSurveyEngine engine(progress, log, prompt);
  // The log's end after the session's last lines, whichever way the run ends.
  auto close = [&] {
    engine.Close();
    log.WriteLogEnd();
    log.CloseLog();
  };
  if (!engine.Open()) {
    BKMessageBox("ｾｯｼｮﾝを初期化出来ませんでした", BKIcon::exclamation);
    close();
    result.m_end = BKSurveyEnd::sessionFailed;
    return result;
  }

  // Without a readable earlier survey time every new time counts as updated.
  BKDateTime lastSearchTime;
  const BKDateTime* lastSearch = nullptr;
  if (!context.m_strLastSearch.empty() &&
      ParseStoredTime(context.m_strLastSearch, lastSearchTime)) {
    lastSearch = &lastSearchTime;
  }

  // The whole tree, also when only a branch is surveyed.
  BKFolderInfo info;
  long long total = doc.GetFolderInfo(kRoot, info) ? info.m_nFiles : 0;
  progress.m_nTotal = static_cast<int>(total);
  progress.m_nDone = 0;

  const BKSurveyOptions& options = context.m_options;
  std::optional<BKTextCache> cache;
  if ((options.m_bCompareText || options.m_bKeepText) && !context.m_strTextCacheDir.empty()) {
    cache.emplace(context.m_strTextCacheDir, uint64_t{1024} * 1024 * options.m_nTextCacheMB);
  }
  SurveyLoop loop(doc, folders, progress, lastSearch, total, result, cache ? &*cache : nullptr);
  const bool whole = engine.Run(loop, options);
  // The items written so far are kept in every case, a failed folder included.
  loop.Finish();
  if (cache) cache->Trim();
  if (result.m_end == BKSurveyEnd::folderFailed) {
    close();
    return result;
  }
  // Cancelled while items were in flight: none of them said so.
  if (!whole && result.m_end == BKSurveyEnd::completed) {
    result.m_end = BKSurveyEnd::cancelled;
  }
  progress.SetProgress(100);

  result.m_bSearchedSinceStart = true;
  std::string text;
  if (FormatStoredTime(started, text) && context.m_writeLastSearch) context.m_writeLastSearch(text);
  if (!context.m_strRecordPath.empty()) {
    BKWriteSurveyRecord(context.m_strRecordPath, BKMakeSurveyRecord(result, startedIso),
                        result.m_strRecordError);
  }
  close();
  return result;
}
