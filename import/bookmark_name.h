#pragma once
// The file or folder name an imported title becomes. The name is what the
// collection shows as the item's or folder's title.

#include <string>
#include <string_view>

// The title as one name: "/" and "\" become "／" and "＼" (a title like
// "News/Tech" keeps its look), the other characters the name rule forbids and
// NUL are dropped, and "." or ".." become "．" or "．．" so no name is a path step.
std::string BKImportName(std::string_view title);

// name + suffix as the name of an item (its file: + ".url") in folderRel of
// the collection in dataDir,
// shortened at a character boundary when it is too long: more than 255 bytes
// for the file name, or a full path the store refuses. A non-empty name keeps
// at least its first character. False when even that does not fit.
bool BKFitItemName(const std::string& dataDir, const std::string& folderRel, std::string_view name,
                   std::string_view suffix, std::string& fitted);

// name as a folder in parentRel, shortened the same way, and so that items of
// a few characters still fit inside it (where that can be had at all).
bool BKFitFolderName(const std::string& dataDir, const std::string& parentRel,
                     std::string_view name, std::string& fitted);
