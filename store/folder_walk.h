#pragma once
// Directory listing and the folder walk behind CBKDoc's folder operations.
// Listings are sorted by name so that the tree and the lists keep a stable
// order on file systems that deliver entries in hash order.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct BKDirEntry {
  std::string m_strName;
  bool m_bDirectory = false;  // a directory, or a symbolic link to one
  bool m_bRegular = false;    // a regular file, or a symbolic link to one
};

enum class BKListResult { ok, unreadable, vanished };

// Entries of one directory except "." and "..", sorted with BKNameLess.
// Names holding a backslash are left out: the store's relative paths use it as
// the separator, so such a name could only be mistaken for a path.
// vanished: the directory is gone (or is no directory any more);
// unreadable: it exists but cannot be listed (entries left empty).
BKListResult BKListDir(const std::string& fullPath, std::vector<BKDirEntry>& entries);

// Case-insensitive (ASCII) order, byte order between names that differ only in case.
bool BKNameLess(const std::string& a, const std::string& b);

// True when the name ends in ".url" in any letter case.
bool BKHasUrlExtension(const std::string& name);

struct BKFolderRef {
  std::string m_strRel;   // "BookMark\A\B"
  std::string m_strFull;  // native full path
};

// Is told the entries of each folder as the walk lists them, the start folder first.
using BKFolderVisitor =
    std::function<void(const BKFolderRef& folder, const std::vector<BKDirEntry>& entries)>;

// Appends every folder below the start folder (not the start itself), depth
// first, parents before children. Symbolic links to directories are followed,
// but a directory reached a second time (same device and inode, e.g. a link
// back to an ancestor) is left out, so the walk always ends. False when a
// folder vanished during the walk; a folder that cannot be listed has no children.
// Folders BKListDir leaves out (names with a backslash) are not entered.
bool BKWalkFolders(const BKFolderRef& start, std::vector<BKFolderRef>& found,
                   const BKFolderVisitor& visit = nullptr);

// Creation time of a file or folder: the first one, carried across rewrites in
// an extended attribute by the write path, else the birth time where the file
// system records it, else the last modification time; *pSize gets the size in bytes when asked
// for. False when the path cannot be looked up.
bool BKCreationTime(const std::string& fullPath, time_t& created, uint64_t* pSize = nullptr);
