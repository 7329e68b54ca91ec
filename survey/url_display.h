#pragma once
// A URL as the program shows it: in the log, the progress line and a prompt.

#include <string>

// The URL without the user-info of its authority ("http://user:secret@host/"
// → "http://host/"), so that a password kept in a bookmark is never shown.
// Any other text comes back as it is.
std::string BKUrlForDisplay(const std::string& url);
