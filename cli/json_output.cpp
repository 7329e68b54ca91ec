/*
 * Builds the JSON documents of the terminal commands and prints each one whole to standard output.
 * Item makes the common fields of an entry, and ShownItem swaps in the display form of the URL for
 * the changed and survey listings. Both documents of findings add to that entry or wrap it with
 * counts, and everything leaves through Print, so layout and encoding are settled in one place.
 */
#include "cli/json_output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "survey/survey_record.h"
#include "survey/survey_run.h"
#include "survey/url_display.h"

// Ordered: fields come out in the order the manual lists them.
using json = nlohmann::ordered_json;

namespace {

// Turns the empty string BKIsoTime gives for an empty time into a JSON null, so readers need not
// test for "".
json Time(const BKDateTime& time) {
  const std::string text = BKIsoTime(time);
  return text.empty() ? json(nullptr) : json(text);
}

json Item(const std::string& folder, const BKItem& item) {
  return {{"folder", folder},
          {"title", item.m_strTitle},
          {"url", item.m_strURL},
          {"comment", item.m_strComment},
          {"lastUpdate", Time(item.m_stLastUpdate)},
          {"target", item.m_bSearchTaisyo != 0},
          {"status", item.m_strSearchedStatus}};
}

// An item as output about a survey's findings shows it: the URL without a
// password (`items` keeps the stored URL, which is the bookmark itself).
json ShownItem(const std::string& folder, const BKItem& item) {
  json entry = Item(folder, item);
  // Assigning to a key that exists replaces its value in place, so "url" keeps its position in the
  // ordered object.
  entry["url"] = BKUrlForDisplay(item.m_strURL);
  return entry;
}

void Print(const json& document) {
  // A name in a legacy encoding that slipped through is shown, not fatal.
  std::printf("%s\n", document.dump(2, ' ', false, json::error_handler_t::replace).c_str());
}

}  // namespace

std::string BKIsoTime(const BKDateTime& time) {
  if (time.IsEmpty()) return "";
  char text[64];
  // The offset is fixed text: the fields are written as stored, with no conversion from the
  // machine's time zone. Zero padding keeps the width even, so 9:05 becomes 09:05.
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u+09:00", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute, time.wSecond);
  return text;
}

void BKPrintFoldersJson(const std::vector<std::string>& folders) {
  // Made an array explicitly, because a default json value is null and an empty listing would
  // print null instead of [].
  json list = json::array();
  for (const std::string& folder : folders) list.push_back({{"folder", folder}});
  Print({{"folders", list}});
}

void BKPrintItemsJson(const std::string& folderRel, const std::vector<BKFolderItem>& items) {
  json list = json::array();
  for (const BKFolderItem& listed : items) list.push_back(Item(listed.m_strFolder, listed.m_item));
  Print({{"folder", folderRel}, {"items", list}});
}

void BKPrintChangedJson(const std::string& folderRel, const BKSurveyRecord* record,
                        const std::vector<BKFolderItem>& items,
                        const std::vector<const BKRecordItem*>& recorded) {
  json list = json::array();
  for (size_t i = 0; i < items.size(); ++i) {
    json entry = ShownItem(items[i].m_strFolder, items[i].m_item);
    BKDateTime previous;
    // recorded may be shorter than items, even empty; an item past its end is treated like one
    // with a null entry.
    const BKRecordItem* from = i < recorded.size() ? recorded[i] : nullptr;
    // Null both without a record entry and when the stored text does not parse as a time, so a bad
    // value does not lose the item.
    entry["previousUpdate"] = from && ParseStoredTime(from->m_strPrevious, previous)
                                  ? Time(previous)
                                  : json(nullptr);
    entry["opened"] = from && from->m_bOpened;
    list.push_back(std::move(entry));
  }
  // Stays null without a record, so the "survey" key is present in either case.
  json survey = nullptr;
  if (record) {
    survey = {{"started", record->m_strStarted},
              {"ended", record->m_strEnded},
              {"cancelled", record->m_bCancelled}};
  }
  Print({{"folder", folderRel}, {"survey", survey}, {"items", list}});
}

void BKPrintSurveyJson(const CBKDoc& doc, const BKSurveyResult& result, bool cancelled) {
  json list = json::array();
  for (const BKSurveyUpdate& update : result.m_vecUpdated) {
    BKItem item;
    item.m_strTitle = update.m_strTitle;
    // Gone since (deleted meanwhile): what the survey knew stays.
    if (!doc.ReadItem(update.m_strFolder + "\\" + update.m_strTitle, item)) {
      // The update supplies only folder, title and time. The entry is listed all the same, so an
      // item deleted during the run still shows up among the changes.
      item.m_strTitle = update.m_strTitle;
      item.m_stLastUpdate = update.m_stTime;
    }
    list.push_back(ShownItem(update.m_strFolder, item));
  }
  // The counts come straight from the result and are not worked out from the list, which holds
  // updated items only.
  Print({{"surveyed", result.m_nSurveyed},
         {"updated", result.m_nUpdated},
         {"errors", result.m_nErrors},
         {"writeFailures", result.m_nWriteFailures},
         {"cancelled", cancelled},
         {"httpsSkipped", result.m_nHttpsSkipped},
         {"items", list}});
}
