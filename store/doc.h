#pragma once
// The bookmark collection as a directory tree below Data/BookMark. Every
// operation works on the disk at once; nothing is cached. Relative paths have
// the form "BookMark\News\Tech" (components joined by one backslash).

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/item.h"

class BKWriteBatch;

// What an update of an existing item did.
enum class BKItemUpdate {
  written,    // the changed keys were written
  unchanged,  // the change left every key as it was (or declined): file untouched
  vanished,   // the file has gone: nothing was re-created
  failed,     // could not be read or written; the message was shown, the file is as it was
};

// The eleven characters no folder or item name may contain.
constexpr const char* BKInvalidNameChars = ":/,;*?\"<>|\\";

// True when the name holds none of BKInvalidNameChars.
bool BKIsValidName(const std::string& name);

// Full path of a relative path (dataDir + '/' + rel with '\' as '/').
// TRUE when it fits the Windows limit (BK_MAX_PATH, counted in CP932 bytes)
// and no name is over 255 bytes; fullPath is set either way. Only creating
// checks the verdict: an existing folder is read whatever its length.
bool BKFullPath(const std::string& dataDir, const std::string& rel, std::string& fullPath);

// Full path of an item's file: item rel + ".url", or the existing file whose
// extension differs only in letter case (".URL"). The length is not checked.
std::string BKItemFullPath(const std::string& dataDir, const std::string& itemRel);

struct BKFolderInfo {
  std::string m_strPath;
  std::string m_strName;
  uint32_t m_dwBytes = 0;
  time_t m_timeCreated = 0;
  int32_t m_nFolders = 0;
  int32_t m_nFiles = 0;
};

// A view that wants to hear of changes (the list view, the tree view).
class BKDocObserver {
 public:
  virtual ~BKDocObserver() = default;
  virtual void OnUpdate(BKDocObserver* sender, long hint,
                        const std::vector<std::string>& strings) = 0;
};

class CBKDoc {
 public:
  // dataDir: the Data folder that holds BookMark (no trailing '/').
  explicit CBKDoc(std::string dataDir) : m_strDataDir(std::move(dataDir)) {}

  const std::string& DataDir() const { return m_strDataDir; }
  bool FullPath(const std::string& rel, std::string& fullPath) const {
    return BKFullPath(m_strDataDir, rel, fullPath);
  }
  std::string ItemFullPath(const std::string& itemRel) const {
    return BKItemFullPath(m_strDataDir, itemRel);
  }

  bool GetAllFolders(std::vector<std::string>& folders) const;
  bool GetFoldersBelow(const std::string& rel, std::vector<std::string>& folders) const;
  bool DeleteFolder(const std::string& rel) const;
  bool MoveFolder(const std::string& srcRel, const std::string& dstRel) const;
  bool CheckFolderPath(const std::string& rel) const;
  bool CreateFolder(const std::string& rel, bool existOk) const;
  bool GetFolderInfo(const std::string& rel, BKFolderInfo& info) const;
  bool ReadFolderItems(const std::string& rel, BKItemList& items) const;
  bool ReadItem(const std::string& itemRel, BKItem& item) const;
  // A whole item file (a new item, or one that replaces whatever was there).
  bool WriteItem(const std::string& itemRel, const BKItem& item,
                 BKWriteBatch* batch = nullptr) const;
  // Re-reads the item under its lock, lets change edit the record (returning
  // false leaves the file alone), and rewrites only the keys whose values
  // changed; every other line stays byte for byte. Never re-creates a file
  // that has gone (vanished, no message). The title is the file's name: a
  // change of it is not written here (BKRenameItem).
  BKItemUpdate UpdateItem(const std::string& itemRel, const std::function<bool(BKItem&)>& change,
                          BKWriteBatch* batch = nullptr) const;
  bool DeleteItem(const std::string& itemRel) const;
  bool GetItemFileInfo(const std::string& itemRel, time_t& created, std::string& fullPath,
                       uint32_t& size) const;

  // Observers are not owned; a view removes itself before it goes.
  void AddView(BKDocObserver* view);
  void RemoveView(BKDocObserver* view);
  // Calls OnUpdate of every view except sender.
  void UpdateAllViews(BKDocObserver* sender, long hint, const std::vector<std::string>& strings);

 private:
  std::string m_strDataDir;
  std::vector<BKDocObserver*> m_views;
};
