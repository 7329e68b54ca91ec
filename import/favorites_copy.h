#pragma once
// Copies a folder of ".url" files (a favourites folder) into the collection.

#include <string>

namespace BKFavoritesCopy {
// Copies the folder at srcFullPath, with its name and everything below it, into
// the folder at dstFullPath. True on success.
bool CopyFolder(const std::string& srcFullPath, const std::string& dstFullPath);
// A Wine prefix's Internet Explorer Favorites folder, or empty when there is none.
std::string LocateFavorites();
}  // namespace BKFavoritesCopy
