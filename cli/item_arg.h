#pragma once
// ITEM arguments of the terminal commands: FOLDER/TITLE, the folder as
// BKFolderArg takes it (a bare TITLE is an item of BookMark).

#include <functional>
#include <string>

#include "cli/cli.h"
#include "store/doc.h"

// "News/Tech news" → folder "BookMark\News", title "Tech news". Titles hold
// neither separator, so the last one splits. False, with the reason on
// standard error, for an empty title or a folder BKFolderArg refuses.
bool BKItemArg(const std::string& arg, std::string& folderRel, std::string& title);

// What a command does to one item that exists; true when it did.
using BKItemAction =
    std::function<bool(const CBKDoc& doc, const std::string& folderRel, const std::string& title)>;

// The body of remove, mark and unmark: every argument an ITEM (one at least;
// else 2 before anything is done), then the action on each in turn. An item
// that is not there is told and the rest go on. 0 when the action did it for
// every item, else 1.
int BKRunOnItems(BKCliArgs& args, const char* command, const BKItemAction& action);
