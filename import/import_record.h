#pragma once
// How far an import of a bookmark file has got, kept while it runs so that a
// resumed run can start there instead of reading every item written before.
//
// One small file per destination folder in the program's state folder (beside
// the settings file with --home, else the user's state folder; never inside
// Data/). A header line names the bookmark file (size, time, inode, a hash of
// its first and last bytes) and the destination (its path and inode); each
// later line says how many links of the file are in place for good, and which
// item the last of them is. Lines are only appended, without a sync: a line
// torn by a crash is ignored, and what a line claims was made durable before
// the line was written. Removed when the import ends complete.

#include <cstdint>
#include <optional>
#include <string>

struct BKPaths;

// The folder the import records of a program with these paths live in.
std::string BKImportRecordDir(const BKPaths& paths);

// What a record must match to be used: the bookmark file and the destination.
struct BKImportSource {
  std::string m_strDataDir;      // the collection's Data folder
  std::string m_strDestination;  // "BookMark\\Imported"
  uint64_t m_nSize = 0, m_nMtimeNs = 0, m_nInode = 0, m_nHash = 0;
  uint64_t m_nDestDev = 0, m_nDestInode = 0;
  bool operator==(const BKImportSource&) const = default;
};

// The identity of the open bookmark file fd and of the destination folder
// (destFull); false when either cannot be looked at.
bool BKDescribeImportSource(int fd, const std::string& destFull, BKImportSource& source);

// One progress line: the first m_nLinks links of the file are in place; the
// last link written among them is the item m_strItem ("Folder\\Name", without
// ".url") with URL m_strUrl.
struct BKImportMark {
  long long m_nLinks = 0;
  std::string m_strItem, m_strUrl;
};

class BKImportRecord {
 public:
  // dir: BKImportRecordDir; the file is named after the destination.
  BKImportRecord(const std::string& dir, const BKImportSource& source);
  ~BKImportRecord();
  BKImportRecord(const BKImportRecord&) = delete;
  BKImportRecord& operator=(const BKImportRecord&) = delete;

  const std::string& Path() const { return m_strPath; }

  // The last progress line of a record made for the same source, unless a run
  // gave names that a resumed run could not give again (Diverged). Nothing
  // when there is no such record.
  std::optional<BKImportMark> Read() const;
  // Starts a new record (replacing one of an earlier import) or, continue,
  // goes on with the one Read returned. False when it cannot be written; the
  // import then keeps none.
  bool Open(bool continueRecord);
  void Note(const BKImportMark& mark);
  // A name of this run depends on what was found on disk: a later run cannot
  // give the same names without looking, so the record is no longer used.
  // Made durable before the run writes anything named so.
  void Diverged();
  // The import ended complete: the record goes.
  void Remove();

 private:
  bool Append(const std::string& line);

  std::string m_strPath;
  BKImportSource m_source;
  int m_fd = -1;
};
