#pragma once
// Hands a mail link, a web address or a file to the desktop. Tests replace the
// functions so that no browser, mail program or editor is started.

#include <functional>
#include <string>

// Each returns false when nothing could be started, with the reason in `reason`.
using BKLaunchFn = std::function<bool(const std::string& target, std::string& reason)>;

// Opens a URL ("http://…", "mailto:…") in the default browser or mail program
// through the desktop's opener (BKUrlOpener). An opener that starts and then
// fails (no browser it can run, a browser that refuses) is reported when it
// ends, through BKShowOpenUrlFailure.
BKLaunchFn& BKBrowserLauncher();
// The program the URL goes to as its one argument: "xdg-open".
std::string& BKUrlOpener();
// Opens a URL and says so in the program's message box when no browser could open it.
void BKOpenUrl(const std::string& url);
// The message that no browser (mail program) could open `url`, with the opener's reason.
void BKShowOpenUrlFailure(const std::string& url, const std::string& reason);
// Opens a file in the desktop's default application for its type.
BKLaunchFn& BKFileLauncher();
