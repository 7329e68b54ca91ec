/*
 * Serves the survey record and its items from memory while a stat shows their files unchanged.
 * Record and Item take the version before reading, and reuse a copy only if its stored version had
 * settled and still matches. Item stamps entries with the current pass; ForgetUnasked drops those
 * with another stamp and begins the next pass.
 */
#include "gui/views/record_pages_cache.h"

#include <sys/stat.h>

#include <ctime>

#include "store/file_error.h"
#include "store/item_file.h"
#include "store/text_file.h"

bool BKRecordPagesCache::VersionOf(const std::string& path, bool noFollow, Version& version) const {
  // The clock is read before the stat, so a delay between them can only make a file look less
  // settled.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat st;
  if ((noFollow ? lstat(path.c_str(), &st) : stat(path.c_str(), &st)) != 0) return false;
  version.m_version = BKFileVersion::Of(st);
  // With a settle time of 2 s, a file changed at 10.0 s is unsettled when taken at 11.5 s and
  // settled at 12.5 s.
  const auto changed =
      std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec);
  const auto taken = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  // A change time ahead of ours (another machine's clock) never settles.
  version.m_bSettled = changed + m_settle < taken;
  return true;
}

const BKSurveyRecord* BKRecordPagesCache::Record(const std::string& path) {
  Version now;
  if (!VersionOf(path, true, now)) {
    m_bHaveRecord = false;
    return nullptr;
  }
  if (m_bHaveRecord && Same(m_recordVersion, now)) return &m_record;
  // Taken before the read: a record replaced meanwhile has another version
  // next time, and is parsed again then.
  m_recordVersion = now;
  std::string error;
  m_record = BKSurveyRecord();
  m_bHaveRecord = BKReadSurveyRecord(path, m_record, error) == BKRecordRead::ok;
  return m_bHaveRecord ? &m_record : nullptr;
}

bool BKRecordPagesCache::Item(const std::string& fullPath, const std::string& title, BKItem& item) {
  Version now;
  if (!VersionOf(fullPath, false, now)) {
    m_items.erase(fullPath);
    return false;
  }
  // A new entry starts unsettled, so Same is false and the file is read.
  CachedItem& cached = m_items[fullPath];
  cached.m_nRead = m_nRead;
  if (Same(cached.m_version, now)) {
    item = cached.m_item;
    return true;
  }
  std::string bytes;
  BKFileError error;
  bool openFailed = false;
  ++m_nOpened;
  if (!BKReadListedFile(fullPath, bytes, error, &openFailed, kBKItemMaxBytes)) {
    m_items.erase(fullPath);
    return false;
  }
  item = BKItem();
  item.m_strTitle = title;
  BKItemFile::Parse(bytes).Read(item);
  cached.m_version = now;
  cached.m_item = item;
  return true;
}

void BKRecordPagesCache::ForgetUnasked() {
  std::erase_if(m_items, [this](const auto& entry) { return entry.second.m_nRead != m_nRead; });
  ++m_nRead;
}
