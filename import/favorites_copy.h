#pragma once
// Copies a folder of ".url" files (a favourites folder) into the collection.

#include <cstdint>
#include <functional>
#include <string>

namespace BKFavoritesCopy {
// Files and folders copied of all below the source; false stops the copy.
using ProgressFn = std::function<bool(uint64_t done, uint64_t total)>;

// Copies the folder at srcFullPath, with its name and everything below it, into
// the folder at dstFullPath. True on success; false also when progress stopped
// it, with what was copied until then left in place.
bool CopyFolder(const std::string& srcFullPath, const std::string& dstFullPath,
                const ProgressFn& progress = {});
// A Wine prefix's Internet Explorer Favorites folder, or empty when there is none.
std::string LocateFavorites();
}  // namespace BKFavoritesCopy
