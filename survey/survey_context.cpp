#include "survey/survey_context.h"

#include "app/paths.h"
#include "app/settings.h"
#include "survey/survey_record.h"

BKSurveyContext BKMakeSurveyContext(BKLog& log, const BKPaths& paths) {
  return BKSurveyContext{
      log, paths.m_szLogPath, paths.m_strLastSearch, [](const std::string& text) {
        return BKWriteProfileString(BK_SETTINGS_SECTION, BK_LAST_SEARCH_ENTRY, text);
      },
      BKSurveyRecordPath(paths), BKLoadSurveyOptions()};
}
