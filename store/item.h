#pragma once
// One bookmark in memory and its ".url" file. Two files implement it, on
// either side of the item file model (store/item_file.h), so that the model
// uses the record without a circle: item_line.cpp the line syntax below it,
// item.cpp the reading and writing of a whole file above it.

#include <list>
#include <string>

#include "store/datetime.h"
#include "store/item_line.h"

class BKWriteBatch;

class BKItem {
 public:
  std::string m_strTitle;
  std::string m_strURL;
  BKDateTime m_stLastUpdate;
  std::string m_strComment;
  std::string m_strSearchedStatus;
  int m_bSearchTaisyo = 1;
  std::string m_strValidatorETag;  // the page's ETag at the last survey that used it
  std::string m_strValidatorHash;  // SHA-256 (hex) of the page's body, likewise
  std::string m_strValidatorText;  // "1:" and SHA-256 (hex) of the page's visible text, likewise

  // Reads the file at the full path; TRUE when it had a section line. Messages
  // for open and read errors are shown here.
  bool Read(const std::string& fullPath);
  // Writes the six lines of a new item, creating the file or replacing all of
  // it. Messages shown here.
  bool Write(const std::string& fullPath, BKWriteBatch* batch = nullptr) const;

  static BKLineKind ClassifyLine(std::string& line);
  static bool WriteHeader(BKItemFileText& file);
  // Key of the kind, the value (CR and LF as blanks) and a line break.
  static bool WriteEntry(BKItemFileText& file, const std::string& value, BKLineKind kind);
};

using BKItemList = std::list<BKItem>;

// The title an item file carries in its name: the name without ".url" (any letter case).
std::string BKItemTitleFromPath(const std::string& fullPath);

// Reads an item file whole, under its lock; refuses anything that is not a
// regular file of an item's size. Messages for open and read errors are shown
// here; *openFailed tells which.
bool BKReadItemFile(const std::string& fullPath, std::string& bytes, bool* openFailed = nullptr);
// Creates the file with bytes or replaces all of it. Messages shown here.
bool BKWriteItemFile(const std::string& fullPath, const std::string& bytes,
                     BKWriteBatch* batch = nullptr);
