#pragma once
// Copies a folder of ".url" files (a favourites folder) into the collection.

#include <cstdint>
#include <functional>
#include <string>

namespace BKFavoritesCopy {
// Files and folders copied of all below the source; false stops the copy.
using ProgressFn = std::function<bool(uint64_t done, uint64_t total)>;
// Asked for each entry of the walk and before each file or folder is copied
// (a ｷｬﾝｾﾙ button's flag): true stops the copy there.
using StopFn = std::function<bool()>;

// Copies the folder at srcFullPath, with its name and everything below it, into
// the folder at dstFullPath. True on success; false also when progress or stop
// stopped it, with what was copied until then left in place. *links counts the
// ".url" files copied (the items the copy brought in).
//
// No symbolic link is brought into the collection, so that nothing is ever
// made through one that a copy brought in: a link to a file inside the source
// is copied as that file; a link to a folder (the folder, when inside the
// source, is copied in its own place), to anything outside the source, or to
// nothing is left out and counted in *skipped. So are FIFOs, sockets and
// devices, and files and folders this user may not read: one of them does not
// fail the whole copy.
bool CopyFolder(const std::string& srcFullPath, const std::string& dstFullPath,
                const ProgressFn& progress = {}, int* skipped = nullptr, const StopFn& stop = {},
                int* links = nullptr);
// A Wine prefix's Internet Explorer Favorites folder, or empty when there is none.
std::string LocateFavorites();
}  // namespace BKFavoritesCopy
