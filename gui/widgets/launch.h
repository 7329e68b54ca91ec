#pragma once
// Hands a mail link, a web address or a file to the desktop. Tests replace the
// functions so that no browser, mail program or editor is started.

#include <functional>
#include <string>

// Each returns false when nothing could be started.
using BKLaunchFn = std::function<bool(const std::string& target)>;

// Opens a URL ("http://…", "mailto:…") in the default browser or mail program.
BKLaunchFn& BKBrowserLauncher();
// Opens a file in the desktop's default application for its type.
BKLaunchFn& BKFileLauncher();
