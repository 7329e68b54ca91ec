#pragma once
// FOLDER arguments of the terminal commands: a folder inside the collection.

#include <string>
#include <vector>

// "News", "BookMark/News" or "BookMark\News\" → "BookMark\News": '/' and '\'
// both separate, empty and "." components drop out, and a path that does not
// start with BookMark is taken below it. A path that could leave the
// collection (absolute, or with a ".." component) or names no folder is
// refused: false, with the reason on standard error (the command exits 2).
bool BKFolderArg(const std::string& arg, std::string& rel);

// The one optional FOLDER of a command, once its options are taken out of
// args: rel becomes it, or stays as given when there is none. False, with the
// reason on standard error, for more than one argument or a refused folder.
bool BKOptionalFolderArg(const std::vector<std::string>& args, const char* command,
                         std::string& rel);
