#include "survey/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "app/message.h"
#include "store/datetime.h"

namespace {

const char* LevelText(int level) {
  switch (level) {
    case BK_LOG_INFO: return "INFO     ";
    case BK_LOG_NOTICE: return "NOTICE   ";
    case BK_LOG_DEBUG: return "DEBUG    ";
    case BK_LOG_WARNING: return "WARNING  ";
    case BK_LOG_ERROR: return "ERROR    ";
    default: return nullptr;
  }
}

const char* const kRule = "-----------------------------------------";
const char* const kAuthorNotice = "Veldrin 1.0 — Webﾍﾟｰｼﾞ更新調査ﾂｰﾙ";
const char* const kStarting = "Veldrin を開始します";
const char* const kSurveyStart = "調査の開始";
const char* const kSurveyEnd = "調査の終了";
const char* const kHeldElsewhere = "別の調査が実行中で、そのﾛｸﾞを使用しています";

}  // namespace

bool BKLog::OpenLog(const std::string& path) {
  BKFileError error;
  // Emptied only once the lock is ours: a log that another running survey
  // holds must not lose its lines to a refused open. Only a regular file of
  // that name is the log: a symbolic link (to a file outside the collection,
  // say) is not written through, and a FIFO never blocks the survey.
  BKLockRule rule;
  rule.m_bRegularOnly = true;
  bool ok = m_file.Open(path, O_WRONLY | O_CREAT | O_NOFOLLOW, error, rule);
  struct stat st;
  if (ok && fstat(m_file.Fd(), &st) == 0 && S_ISREG(st.st_mode) && ftruncate(m_file.Fd(), 0) != 0) {
    error = BKFileError{BKCauseFromErrno(errno), path};
    m_file.Close();
    ok = false;
  }
  if (!ok) {
    m_bEnabled = false;
    std::string text = "ログファイルの作成に失敗しました\n" + error.Description();
    // Only another running survey holds the log: its log stays as it is.
    if (error.m_cause == BKFileCause::sharingViolation) text += "\n" + std::string(kHeldElsewhere);
    BKMessageBox(text, BKIcon::stop);
    return false;
  }
  m_bEnabled = true;
  return true;
}

void BKLog::WriteLogLine(int level, const std::string& message) {
  WriteLogLines({BKLogEntry{time(nullptr), level, message}});
}

void BKLog::WriteLogLines(const std::vector<BKLogEntry>& entries) {
  if (!m_bEnabled || !m_file.IsOpen()) return;
  std::string text;
  for (const BKLogEntry& entry : entries) {
    const char* levelText = LevelText(entry.m_nLevel);
    if (!levelText) continue;
    text +=
        BKFormatLocalTime(entry.m_tTime, true) + "---" + levelText + entry.m_strMessage + "\r\n";
  }
  if (text.empty()) return;
  if (lseek(m_file.Fd(), 0, SEEK_END) < 0 || !BKWriteAll(m_file.Fd(), text)) m_bEnabled = false;
}

void BKLog::WriteLogStart() {
  WriteLogLine(BK_LOG_NOTICE, kAuthorNotice);
  WriteLogLine(BK_LOG_NOTICE, kStarting);
  WriteLogLine(BK_LOG_NOTICE, kSurveyStart);
  WriteLogLine(BK_LOG_INFO, kRule);
}

void BKLog::WriteLogEnd() {
  WriteLogLine(BK_LOG_INFO, kRule);
  WriteLogLine(BK_LOG_NOTICE, kSurveyEnd);
}

void BKLog::CloseLog() { m_file.Close(); }
