#pragma once
// What the item list's pictures depend on besides the items themselves. The
// main window owns one for its run: the survey commands mark a survey's end in
// it, the list view reads it.

#include <string>

struct BKAppState {
  std::string m_strLastSearch;  // LastSearch as read at start-up; empty if absent
  // 1 once a survey has ended in this run; the item list's image rule reads it.
  int m_bSearchedSinceStart = 0;
  // The last survey's record (survey/survey_record.h): the updated pages
  // node lists its unopened items; empty: none is kept.
  std::string m_strRecordPath;
};
