#pragma once
// Opens the survey log in the desktop's text editor.

#include <string>

// Hands logPath to the file launcher; when nothing can be started, says so
// and asks the user to open it by hand.
void BKShowLog(const std::string& logPath);
