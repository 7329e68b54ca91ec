#pragma once
// The desktop notification that ends `veldrin survey --notify`, and the
// application's small D-Bus service (started by the bus through the service
// file the install adds) that shows it and opens the window on its click, so
// that the survey itself can end at once.

#include <string>
#include <vector>

// The application id the desktop entry, the icon and the notification share.
extern const char* const BK_APP_ID;
// The action the notification's click runs in the service, with the home
// directory to open as its parameter (empty: the default one).
extern const char* const BK_OPEN_WINDOW_ACTION;

struct BKNotificationText {
  std::string m_strTitle;  // how many pages changed
  std::string m_strBody;   // the first few titles, one a line
};

// The texts for the titles of the pages updated since the last survey.
BKNotificationText BKSurveyNotificationText(const std::vector<std::string>& titles);

// Shows the notification for these updated pages on the user's session bus,
// through the service when it is installed, else directly. Nothing at all
// when no page changed or there is no session bus: a survey from cron or over
// SSH prints and returns as without --notify. home is the directory the survey
// was given (empty: none), which the click opens.
void BKNotifySurveyEnd(const std::vector<std::string>& titles, const std::string& home);

// `veldrin --gapplication-service`: the application's D-Bus service. It shows
// a survey's notification and opens the window for a click (or an activation),
// and ends when nothing is left to answer.
int BKRunNotificationService();
