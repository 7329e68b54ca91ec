#pragma once
// The survey log, Data/Log.txt: recreated by every run, one line per write,
// "%Y/%m/%d  %H:%M:%S---LEVEL    message", CR LF, UTF-8.

#include <string>

#include "store/text_file.h"

enum BKLogLevel {
  BK_LOG_INFO = 61447,
  BK_LOG_NOTICE = 61448,
  BK_LOG_DEBUG = 61453,
  BK_LOG_WARNING = 61454,
  BK_LOG_ERROR = 61455,
};

class BKLog {
 public:
  // Creates (empties) the file; shows "ログファイルの作成に失敗しました\n" + description on failure.
  bool OpenLog(const std::string& path);
  // level: one of BKLogLevel; an unknown number writes nothing.
  void WriteLogLine(int level, const std::string& message);
  void WriteLogStart();
  void WriteLogEnd();
  void CloseLog();
  bool IsEnabled() const { return m_bEnabled; }

 private:
  bool m_bEnabled = false;
  BKLockedFile m_file;
};
