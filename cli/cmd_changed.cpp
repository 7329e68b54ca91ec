/*
 * Lists updated items from one of two sources: the last survey's record, or with --since the
 * stored update times of the collection. Both sources fill the same item list, which is then
 * printed as tab-separated lines or as JSON. The record path also collects pointers into the
 * record for the JSON output, so the record has to live, unchanged, until printing is done. A
 * missing record gives an empty list and status 0, a damaged one status 1.
 */
#include <cstdio>
#include <optional>

#include "app/paths.h"
#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "cli/json_output.h"
#include "cli/tab_field.h"
#include "store/doc.h"
#include "store/text_file.h"
#include "store/updated_items.h"
#include "survey/survey_record.h"
#include "survey/url_display.h"

namespace {

// "2026/12/15 09:30:00", "2026-12-15 09:30:00", "2026-12-15T09:30", or a
// bare date (its midnight); Japan time, as the stored times are.
bool ParseSince(std::string text, BKDateTime& time) {
  // Brings the accepted spellings to the stored form in steps: "2026-12-15T09:30" becomes
  // "2026/12/15 09:30", 16 characters, and then gets ":00".
  for (char& c : text) c = c == '-' ? '/' : c == 'T' ? ' ' : c;
  // A bare date has 10 characters; adding " 00:00" makes 16, so the next line applies to it as
  // well. Text of another length goes to ParseStoredTime without padding.
  if (text.size() == 10) text += " 00:00";
  if (text.size() == 16) text += ":00";
  return ParseStoredTime(text, time);
}

// The items of the last survey's record that still stand for their bookmark,
// under folderRel. 1 when the record is damaged (said on stderr).
int RecordedItems(const CBKDoc& doc, const std::string& recordPath, const std::string& folderRel,
                  BKSurveyRecord& record,
                  bool& haveRecord, std::vector<BKUpdatedItem>& items,
                  std::vector<const BKRecordItem*>& recorded) {
  std::string error;
  switch (BKReadSurveyRecord(recordPath, record, error)) {
    case BKRecordRead::missing: return 0;  // no survey has ended yet
    case BKRecordRead::damaged:
      std::fprintf(stderr, "veldrin: the last survey's record could not be read: %s\n",
                   error.c_str());
      return 1;
    case BKRecordRead::ok: break;
  }
  // Set only after a good read, so the caller can tell an empty record from none at all.
  haveRecord = true;
  for (const BKRecordItem& entry : record.m_vecItems) {
    BKItem item;
    // The folder test comes first, so entries outside the folder are never looked up in the
    // collection. The second call also fills item, which is moved into the list below.
    if (!BKRecordItemUnder(entry, folderRel) || !BKRecordItemCurrent(doc, entry, &item)) continue;
    items.push_back({entry.m_strFolder, std::move(item)});
    // Pushed in step with items, so equal indexes belong to the same entry. The pointers refer
    // into record.m_vecItems, which must not be changed while they are in use.
    recorded.push_back(&entry);
  }
  return 0;
}

}  // namespace

int BKCmdChanged(BKCliArgs& args) {
  const bool asJson = BKTakeFlag(args.m_args, "--json");
  std::string sinceText;
  const BKOption sinceOption = BKTakeOption(args.m_args, "--since", sinceText);
  // A --since without its value counts as given too: the empty text goes to ParseSince, and the
  // command does not fall back to the survey's record.
  const bool since = sinceOption != BKOption::absent;
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  BKDateTime sinceTime;
  if (since && !ParseSince(sinceText, sinceTime)) {
    std::fprintf(stderr, "veldrin: changed: --since takes a time such as 2026-12-15 09:30:00\n");
    return 2;
  }
  std::string rel = "BookMark";
  if (!BKOptionalFolderArg(args.m_args, "changed", rel)) return 2;
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;
  const CBKDoc doc(paths->m_szDataDir);
  std::vector<BKUpdatedItem> items;
  std::vector<const BKRecordItem*> recorded;
  BKSurveyRecord record;
  bool haveRecord = false;
  if (since) {
    // Every item whose update time is at or after the given time.
    std::string stored;
    // The collector compares against a time in stored text form, so the parsed time is written
    // back as text.
    FormatStoredTime(sinceTime, stored);
    if (!BKCollectUpdatedItems(doc, stored, true, items, rel)) {
      std::fprintf(stderr, "veldrin: the folder %s could not be read\n", rel.c_str());
      return 1;
    }
  } else {
    std::string full;
    // RecordedItems does not check that the folder exists. Without this test a mistyped folder
    // would give an empty list and status 0.
    if (!doc.FullPath(rel, full) || !BKIsDirectory(full)) {
      std::fprintf(stderr, "veldrin: the folder %s could not be read\n", rel.c_str());
      return 1;
    }
    if (RecordedItems(doc, BKSurveyRecordPath(*paths), rel, record, haveRecord, items, recorded) != 0) return 1;
  }
  if (asJson) {
    // The record pointer is null with --since and when no survey record exists; recorded is empty
    // in both cases.
    BKPrintChangedJson(rel, haveRecord ? &record : nullptr, items, recorded);
    return 0;
  }
  for (const BKUpdatedItem& updated : items) {
    std::string time;
    FormatStoredTime(updated.m_item.m_stLastUpdate, time);
    std::printf("%s\t%s\t%s\t%s\n", BKTabField(updated.m_strFolder).c_str(),
                BKTabField(updated.m_item.m_strTitle).c_str(), BKTabField(time).c_str(),
                BKTabField(BKUrlForDisplay(updated.m_item.m_strURL)).c_str());
  }
  return 0;
}
