/*
 * Shows all survey settings, shows one, or sets one, depending on whether zero, one or two
 * arguments are left. A change starts from the settings loaded from the file and saves the whole
 * set, so the other keys keep their loaded values. An unknown key or refused value ends with 2
 * before anything is written, a failed write with 1.
 */
#include <cstdio>

#include "app/paths.h"
#include "cli/cli.h"
#include "survey/survey_options.h"

// `veldrin config [KEY [VALUE]]`: the survey's settings, the same keys the
// settings dialog writes.
int BKCmdConfig(BKCliArgs& args) {
  // Values are checked here as well, so "config Connections -1" is refused as an unknown option
  // before the settings are loaded.
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.size() > 2) {
    std::fprintf(stderr, "veldrin: config takes a key and a value at most\n");
    return 2;
  }
  // Only the settings file is needed: no data directory is made for this.
  BKPaths paths;
  if (!paths.Build(args.m_strHome)) return 1;
  BKSurveySettings settings = BKLoadSurveySettings(paths.m_szSettingsPath);

  if (args.m_args.empty()) {
    for (const std::string& key : BKSurveyKeyNames()) {
      std::string value;
      // The result needs no check, as the key comes from the list of known names.
      BKGetSurveySetting(settings, key, value);
      std::printf("%s=%s\n", key.c_str(), value.c_str());
    }
    return 0;
  }
  const std::string& key = args.m_args[0];
  if (args.m_args.size() == 1) {
    std::string value;
    if (!BKGetSurveySetting(settings, key, value)) {
      std::fprintf(stderr, "veldrin: no setting named '%s' (see veldrin config)\n", key.c_str());
      return 2;
    }
    std::printf("%s\n", value.c_str());
    return 0;
  }
  std::string error;
  if (!BKSetSurveySetting(settings, key, args.m_args[1], error)) {
    std::fprintf(stderr, "veldrin: %s\n", error.c_str());
    return 2;
  }
  if (!BKSaveSurveySettings(paths.m_szSettingsPath, settings)) {
    std::fprintf(stderr, "veldrin: the settings file %s could not be written\n",
                 paths.m_szSettingsPath.c_str());
    return 1;
  }
  return 0;
}
