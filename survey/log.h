#pragma once
// The survey log, Data/Log.txt: recreated by every run, one line per write,
// "%Y/%m/%d  %H:%M:%S---LEVEL    message", CR LF, UTF-8.

#include <ctime>
#include <string>
#include <vector>

#include "store/text_file.h"

enum BKLogLevel {
  BK_LOG_INFO = 61447,
  BK_LOG_NOTICE = 61448,
  BK_LOG_DEBUG = 61453,
  BK_LOG_WARNING = 61454,
  BK_LOG_ERROR = 61455,
};

// A line kept back to be written later with others (the lines of one probe
// go out together when it ends, so that probes running side by side do not
// interleave). The time is when it happened, not when it is written.
struct BKLogEntry {
  time_t m_tTime = 0;
  int m_nLevel = BK_LOG_DEBUG;
  std::string m_strMessage;
};

class BKLog {
 public:
  // Creates (empties) the file; shows "ログファイルの作成に失敗しました\n" + description on failure.
  bool OpenLog(const std::string& path);
  // level: one of BKLogLevel; an unknown number writes nothing.
  void WriteLogLine(int level, const std::string& message);
  // Writes the entries in one go; unknown levels are left out.
  void WriteLogLines(const std::vector<BKLogEntry>& entries);
  void WriteLogStart();
  void WriteLogEnd();
  void CloseLog();
  bool IsEnabled() const { return m_bEnabled; }

 private:
  bool m_bEnabled = false;
  BKLockedFile m_file;
};
