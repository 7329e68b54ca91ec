#pragma once
// What a survey run needs from the front end that starts it: the log, the
// previous survey time and where the new one goes. Made once at start-up.

#include <functional>
#include <string>

#include "survey/survey_options.h"

class BKLog;
struct BKPaths;

struct BKSurveyContext {
  BKLog& m_log;                 // written by the run, recreated each time
  std::string m_strLogPath;     // Data/Log.txt
  std::string m_strLastSearch;  // LastSearch as read at start-up; empty if absent
  // Stores the new LastSearch text; false when it could not be written.
  std::function<bool(const std::string&)> m_writeLastSearch;
  std::string m_strSettingsFile;  // where m_options are read again (the window, before each run)
  // The survey record each ended survey replaces (survey/survey_record.h);
  // empty: none is kept.
  std::string m_strRecordPath;
  // The kept page texts (survey/text_cache.h), with CompareText or KeepText;
  // empty: none are kept.
  std::string m_strTextCacheDir;
  // Connections and today's-web options; the defaults unless the front end
  // loaded them (BKLoadSurveyOptions) or a terminal option changed them.
  BKSurveyOptions m_options;
};

// The context of a program whose paths were built and LastSearch loaded: the
// log at paths' log path, LastSearch written to the settings file, the
// options as the settings file has them, the record where the paths put it.
BKSurveyContext BKMakeSurveyContext(BKLog& log, const BKPaths& paths);
