#pragma once
// --json output of the terminal commands: one JSON document on standard
// output, with field names that stay (the manual lists them). Times are ISO
// 8601 in Japan time, as stored: "2026-12-15T09:30:00+09:00", null when the
// item has none.

#include <string>
#include <vector>

#include "store/doc.h"
#include "store/updated_items.h"

struct BKSurveyResult;
struct BKSurveyRecord;
struct BKRecordItem;

// An item with the folder that holds it.
using BKFolderItem = BKUpdatedItem;

// "2026-12-15T09:30:00+09:00"; empty for the empty record.
std::string BKIsoTime(const BKDateTime& time);

// {"folders": [{"folder": "BookMark\\News"}, ...]}
void BKPrintFoldersJson(const std::vector<std::string>& folders);
// {"folder": folderRel, "items": [{"folder", "title", "url", "comment",
// "lastUpdate", "target", "status"}, ...]}: the items of a folder, or those
// of a folder and the folders below it.
void BKPrintItemsJson(const std::string& folderRel, const std::vector<BKFolderItem>& items);
// {"folder": folderRel, "survey": {"started", "ended", "cancelled"} or null,
// "items": [the item fields as above, "previousUpdate", "opened"]}: the items
// of `changed`; recorded[i] is the record's entry for items[i] (null for a
// listing by time, which leaves those two null and false).
void BKPrintChangedJson(const std::string& folderRel, const BKSurveyRecord* record,
                        const std::vector<BKFolderItem>& items,
                        const std::vector<const BKRecordItem*>& recorded);
// {"surveyed", "updated", "errors", "writeFailures", "cancelled", "items": [the
// updated items as above]}; the items are read again for their URL and comment.
// The URLs of changed and survey are shown without a password.
void BKPrintSurveyJson(const CBKDoc& doc, const BKSurveyResult& result, bool cancelled);
