#pragma once
// ﾂｰﾙ → 設定...: how the survey talks to servers. The one switch for today's
// web with the single options under it, the connection counts and the
// User-Agent; OK writes them to the settings file.

#include <string>

#include <wx/dialog.h>

#include "survey/survey_options.h"

class wxWindow;

class CSettingsDlg : public wxDialog {
 public:
  enum {
    IDC_MODERN = 1101,
    IDC_HTTPS,
    IDC_REDIRECTS,
    IDC_GET_FALLBACK,
    IDC_CHANGE_WITHOUT_DATE,
    IDC_RETRY_AFTER,
    IDC_CONNECTIONS,
    IDC_CONNECTIONS_PER_HOST,
    IDC_USER_AGENT,
  };

  CSettingsDlg(wxWindow* pParent, const BKSurveySettings& settings);

  // The settings as the controls hold them. A single option under the switch
  // keeps its own value while the switch covers it.
  BKSurveySettings GetSettings() const;

  // OK's check: a User-Agent with a control character (a line break would add
  // headers of its own) is refused as `veldrin config` refuses it, with a
  // message, the dialog kept open and the field focused.
  bool Validate() override;

 private:
  // With the switch on, its single options show as on and cannot be changed.
  void ShowSwitch();
  std::string AgentText() const;

  BKSurveySettings m_settings;
};

// The menu command: shows the dialog over pParent with the settings of
// settingsFile and, on OK, writes them there (a message when it cannot). True
// when it was written.
bool BKEditSurveySettings(wxWindow* pParent, const std::string& settingsFile);
