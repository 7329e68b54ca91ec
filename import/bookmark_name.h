#pragma once
// The file or folder name an imported title becomes. The name is what the
// collection shows as the item's or folder's title.

#include <cstddef>
#include <string>
#include <string_view>

// The title as one name: "/" and "\" become "／" and "＼" (a title like
// "News/Tech" keeps its look), a tab becomes a blank, the other characters the
// name rule forbids and the control characters (C0 and DEL) are dropped, and "." or ".." become "．" or "．．" so no name is a path step.
// Where characters were dropped, the name loses the blanks at its ends and the
// double blanks the removal left ("A : B" → "A B"), as a browser would trim it.
std::string BKImportName(std::string_view title);

// name + suffix as the name of an item (its file: + ".url") in folderRel of
// the collection in dataDir,
// shortened at a character boundary when it is too long: more than 255 bytes
// for the file name, or a full path the store refuses. A non-empty name keeps
// at least its first character; a shortened one loses the blanks at its ends.
// False when even that does not fit.
bool BKFitItemName(const std::string& dataDir, const std::string& folderRel, std::string_view name,
                   std::string_view suffix, std::string& fitted);

// What an import makes is measured from the collection's root (the Data
// folder), never from where that folder lies on this machine: the same import
// gives the same names wherever the collection lives. The limit is the store's
// Windows limit less a reserve for the Data folder's own path on a Windows
// machine, so that a copy of the collection stays usable there.
constexpr size_t kBKWindowsDataDirReserve = 80;
// True when rel (from the Data folder, "BookMark\...") is a path an import
// may make: within that limit, counted as the store counts, and no name over
// 255 bytes.
bool BKImportPathFits(std::string_view rel);

// BKFitItemName under the import's limit.
bool BKFitImportItemName(const std::string& folderRel, std::string_view name,
                         std::string_view suffix, std::string& fitted);

// name + suffix as a folder in parentRel under the import's limit, shortened
// as an item's name is. A folder takes at most half of the room that is left
// below its parent once an item of 20 bytes has its place, so that folders
// nested inside it keep room of their own. False when not one character fits.
bool BKFitImportFolderName(const std::string& parentRel, std::string_view name,
                           std::string_view suffix, std::string& fitted);
