#pragma once
// What the updated pages' reader read last, kept by the version of each file
// on disk: the survey record as parsed and each recorded item as read. Reading
// the same record again then parses nothing and opens only the item files that
// changed since (a stat each), so choosing 更新されたページ at 10,000 recorded
// items costs stats, not 10,000 opens. An item edited, re-pointed, moved or
// removed since has another version (or none) and is read again.
// Times on disk are coarser than writes: a file whose version was taken less
// than the settle time after its last change could change again without its
// version showing it, so it is read again next time too.
// One thread only: the reader's.

#include <chrono>
#include <string>
#include <unordered_map>

#include "store/file_update.h"
#include "store/item.h"
#include "survey/survey_record.h"

class BKRecordPagesCache {
 public:
  explicit BKRecordPagesCache(std::chrono::milliseconds settle = std::chrono::seconds(2))
      : m_settle(settle) {}

  // The record at path, parsed again only when its file changed; nullptr
  // when it is missing, damaged or unreadable.
  const BKSurveyRecord* Record(const std::string& path);
  // The item file at fullPath (titled title) as it stands, read again only
  // when it changed; false when it is missing or unreadable.
  bool Item(const std::string& fullPath, const std::string& title, BKItem& item);
  // After a whole read: forgets the items it did not ask for (those of an
  // older record, or no longer recorded).
  void ForgetUnasked();

  // Item files opened so far.
  long Opened() const { return m_nOpened; }

 private:
  struct Version {
    BKFileVersion m_version;
    bool m_bSettled = false;  // changed at least the settle time before it was taken
  };
  struct CachedItem {
    Version m_version;
    BKItem m_item;
    unsigned m_nRead = 0;  // the read that last asked for it
  };

  // The version of what path names now (lstat when noFollow); false when nothing is there.
  bool VersionOf(const std::string& path, bool noFollow, Version& version) const;
  static bool Same(const Version& cached, const Version& now) {
    return cached.m_bSettled && cached.m_version == now.m_version;
  }

  const std::chrono::milliseconds m_settle;
  bool m_bHaveRecord = false;
  Version m_recordVersion;
  BKSurveyRecord m_record;
  std::unordered_map<std::string, CachedItem> m_items;  // by full path
  unsigned m_nRead = 1;
  long m_nOpened = 0;
};
