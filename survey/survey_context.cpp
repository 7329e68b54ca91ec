/*
 * Gathers the log, paths, stored options and a writer for the last search time into one context;
 * the log is held by reference and must outlive it.
 */
#include "survey/survey_context.h"

#include "app/paths.h"
#include "app/settings.h"
#include "survey/survey_record.h"
#include "survey/text_cache.h"

BKSurveyContext BKMakeSurveyContext(BKLog& log, const BKPaths& paths) {
  const std::string& file = paths.m_szSettingsPath;
  return BKSurveyContext{
      .m_log = log,
      .m_strLogPath = paths.m_szLogPath,
      .m_strLastSearch = paths.m_strLastSearch,
      .m_writeLastSearch =
          [file](const std::string& text) {
            // The lambda captures its own copy of the path, so it stays usable after paths is
            // gone.
            return BKWriteProfileString(file, BK_SETTINGS_SECTION, BK_LAST_SEARCH_ENTRY, text);
          },
      .m_strSettingsFile = file,
      .m_strRecordPath = BKSurveyRecordPath(paths),
      .m_strTextCacheDir = BKTextCacheDir(paths),
      .m_options = BKLoadSurveyOptions(file),
  };
}
