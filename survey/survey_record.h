#pragma once
// What the last survey found, kept after it ends so that a later `changed`, a
// window started from the notification, or one opened by hand the next day
// show the same items the survey's summary counted. One record, replaced by
// each survey that ends (finished or cancelled): it answers "what did the
// last survey find", and a window that has looked at an item notes that here.
//
// The file is JSON (documented in the manual) beside the settings file with
// --home, else in the user's state folder; never inside Data/, which is the
// user's collection. Writes replace the whole file (temporary + rename) under
// a lock file, so a reader never sees half a record and a window that marks
// an item opened cannot undo a survey that ended meanwhile.

#include <string>
#include <vector>

struct BKPaths;
class CBKDoc;
struct BKItem;

// One item the survey counted as updated since the survey before it.
struct BKRecordItem {
  std::string m_strFolder;    // "BookMark\\News"
  std::string m_strTitle;     // the item's name in that folder
  std::string m_strUrl;       // as shown: a password in it is hidden
  std::string m_strPrevious;  // LAST_UPDATE before the survey (stored form), or empty
  std::string m_strUpdated;   // LAST_UPDATE the survey stored
  bool m_bOpened = false;     // the user opened it in the window since
};

struct BKSurveyRecord {
  std::string m_strStarted;  // ISO 8601 with offset
  std::string m_strEnded;
  bool m_bCancelled = false;
  int m_nSurveyed = 0;
  int m_nUpdated = 0;
  int m_nErrors = 0;
  int m_nHttpsSkipped = 0;
  std::vector<BKRecordItem> m_vecItems;
};

// Where the record of a program with these paths lives.
std::string BKSurveyRecordPath(const BKPaths& paths);

// ISO 8601 text of the current time with the machine's offset.
std::string BKRecordNow();

enum class BKRecordRead { ok, missing, damaged };

// Reads the record; `error` says what is wrong with a damaged one.
BKRecordRead BKReadSurveyRecord(const std::string& path, BKSurveyRecord& record,
                                std::string& error);

// Replaces the record (making its folder); false with `error` when it could
// not be written.
bool BKWriteSurveyRecord(const std::string& path, const BKSurveyRecord& record, std::string& error);

// Notes that the item folder\title of the record was opened. False when the
// record could not be read or written; true when the item is not in it.
bool BKMarkRecordItemOpened(const std::string& path, const std::string& folder,
                            const std::string& title);

// The record item still stands for a bookmark: an item of that name is in
// that folder with the same URL. Deleted, moved or re-pointed ones are not
// what the survey found. `item` receives it when given.
bool BKRecordItemCurrent(const CBKDoc& doc, const BKRecordItem& recorded, BKItem* item = nullptr);

// Under folderRel itself or a folder below it ("BookMark" holds all).
bool BKRecordItemUnder(const BKRecordItem& recorded, const std::string& folderRel);
