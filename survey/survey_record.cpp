/*
 * Keeps the result of one survey as a JSON file, marks single items in it as opened, and checks
 * whether a recorded item still matches a bookmark. The functions that read, write and mark take a
 * RecordLock first and then call the Unlocked helpers, which lets the marking read and write under
 * one lock. Those helpers must not lock again: a second flock through a new descriptor would wait
 * for the first for ever. Whatever goes wrong while parsing is thrown as an exception and turned
 * into `damaged` in ReadUnlocked.
 */
#include "survey/survey_record.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/c_handle.h"
#include "app/paths.h"
#include "store/doc.h"
#include "survey/url_display.h"

namespace {

using json = nlohmann::json;

// FromJson takes exactly this number; a record with any other version reads as damaged.
constexpr int kVersion = 1;
constexpr const char* kFileName = "LastSurvey.json";
// Far above any real record (about 300 bytes an item).
constexpr off_t kMaxSize = 256 << 20;

// Holds the record's lock file for one read-change-write.
class RecordLock {
 public:
  explicit RecordLock(const std::string& path) {
    // The lock is on a file of its own because each write renames a new file over the record: a
    // lock on the record itself would stay with the replaced one.
    m_fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
      // A signal can interrupt the wait, which then has to start again.
      while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~RecordLock() {
    // Closing releases the lock. The lock file stays, since deleting it could leave two processes
    // holding locks on different files of the same name.
    if (m_fd >= 0) close(m_fd);
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  int m_fd = -1;
};

std::string Dir(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

json ToJson(const BKSurveyRecord& record) {
  // Made an array explicitly, so that a survey without updates writes [] and not null.
  json items = json::array();
  for (const BKRecordItem& item : record.m_vecItems) {
    items.push_back({{"folder", item.m_strFolder},
                     {"title", item.m_strTitle},
                     {"url", item.m_strUrl},
                     {"previousUpdate", item.m_strPrevious},
                     {"lastUpdate", item.m_strUpdated},
                     {"opened", item.m_bOpened}});
  }
  return {{"version", kVersion},
          {"started", record.m_strStarted},
          {"ended", record.m_strEnded},
          {"end", record.m_bCancelled ? "cancelled" : "completed"},
          {"surveyed", record.m_nSurveyed},
          {"updated", record.m_nUpdated},
          {"errors", record.m_nErrors},
          {"httpsSkipped", record.m_nHttpsSkipped},
          {"items", std::move(items)}};
}

// Throws json errors for a value of the wrong type or a missing key.
BKSurveyRecord FromJson(const json& doc) {
  if (doc.at("version").get<int>() != kVersion) throw std::runtime_error("unknown version");
  BKSurveyRecord record;
  record.m_strStarted = doc.at("started").get<std::string>();
  record.m_strEnded = doc.at("ended").get<std::string>();
  record.m_bCancelled = doc.at("end").get<std::string>() == "cancelled";
  record.m_nSurveyed = doc.at("surveyed").get<int>();
  record.m_nUpdated = doc.at("updated").get<int>();
  record.m_nErrors = doc.at("errors").get<int>();
  // A key read with value() may be absent, one read with at() may not; a wrong type throws in both
  // cases.
  record.m_nHttpsSkipped = doc.value("httpsSkipped", 0);
  for (const json& item : doc.at("items")) {
    record.m_vecItems.push_back(
        {item.at("folder").get<std::string>(), item.at("title").get<std::string>(),
         item.at("url").get<std::string>(), item.value("previousUpdate", std::string()),
         item.at("lastUpdate").get<std::string>(), item.value("opened", false)});
  }
  return record;
}

// Reads the whole file, a regular file only, never through a link. -1:
// missing; 0: read; 1: not readable (error set).
int ReadWhole(const std::string& path, std::string& text, std::string& error) {
  // O_NONBLOCK keeps the open from hanging on a named pipe, which the S_ISREG check below then
  // refuses.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    error = path + ": " + std::strerror(errno);
    return 1;
  }
  struct stat st;
  int status = 0;
  // Asks the open descriptor, not the path, so the file checked is the file read. The size is
  // bounded before memory is taken for it.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSize) {
    error = path + ": not a regular file of a survey record";
    status = 1;
  } else {
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Drops the zero bytes that resize left behind when the file ended sooner than its size said.
    text.resize(done);
  }
  close(fd);
  return status;
}

BKRecordRead ReadUnlocked(const std::string& path, BKSurveyRecord& record, std::string& error) {
  std::string text;
  const int read = ReadWhole(path, text, error);
  if (read < 0) return BKRecordRead::missing;
  if (read > 0) return BKRecordRead::damaged;
  try {
    // Assigned only once the whole document was converted, so a damaged file leaves the caller's
    // record untouched.
    record = FromJson(json::parse(text));
  } catch (const std::exception& e) {
    error = path + ": not a survey record (" + e.what() + ")";
    return BKRecordRead::damaged;
  }
  return BKRecordRead::ok;
}

bool WriteUnlocked(const std::string& path, const BKSurveyRecord& record, std::string& error) {
  const std::string text = ToJson(record).dump(2) + "\n";
  // In the record's own folder, because rename cannot cross file systems. mkostemp fills in the
  // X's in place, so temp then holds the real name.
  std::string temp = Dir(path) + "/.LastSurvey.json.XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Dir(path) + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the text; the loop goes on from done. Zero bytes written
    // counts as a failure, or the loop might never end.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The rename must not show a record whose bytes a crash could still lose.
  ok = ok && fsync(fd) == 0;
  // Kept before close and unlink, which may change errno.
  const int saved = errno;
  // close stands first so that it runs after a failed write too; the other way round the
  // descriptor would leak.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  // With ok still true it was the rename that failed, and errno is its own.
  error = path + ": " + std::strerror(ok ? errno : saved);
  unlink(temp.c_str());
  return false;
}

}  // namespace

std::string BKSurveyRecordPath(const BKPaths& paths) {
  // The name is appended as it is, so m_szAppDir has to end with a slash.
  if (paths.m_bHomeGiven) return paths.m_szAppDir + kFileName;
  return std::string(g_get_user_state_dir()) + "/Veldrin/" + kFileName;
}

std::string BKRecordNow() {
  BKCHandle<GDateTime, g_date_time_unref> now(g_date_time_new_now_local());
  // %:z writes the offset with a colon, as +09:00 and not +0900.
  BKCHandle<gchar, g_free> text(g_date_time_format(now.get(), "%Y-%m-%dT%H:%M:%S%:z"));
  return text ? text.get() : "";
}

BKRecordRead BKReadSurveyRecord(const std::string& path, BKSurveyRecord& record,
                                std::string& error) {
  RecordLock lock(path);
  return ReadUnlocked(path, record, error);
}

bool BKWriteSurveyRecord(const std::string& path, const BKSurveyRecord& record,
                         std::string& error) {
  // Comes before the lock, whose file lies in the same folder.
  if (g_mkdir_with_parents(Dir(path).c_str(), 0700) != 0) {
    error = Dir(path) + ": " + std::strerror(errno);
    return false;
  }
  RecordLock lock(path);
  return WriteUnlocked(path, record, error);
}

bool BKMarkRecordItemOpened(const std::string& path, const std::string& folder,
                            const std::string& title) {
  RecordLock lock(path);
  BKSurveyRecord record;
  std::string error;
  if (ReadUnlocked(path, record, error) != BKRecordRead::ok) return false;
  bool changed = false;
  for (BKRecordItem& item : record.m_vecItems) {
    // No stop at the first match: items sharing folder and title are all marked. Those already
    // opened are passed over, so opening one again writes nothing.
    if (item.m_bOpened || item.m_strFolder != folder || item.m_strTitle != title) continue;
    item.m_bOpened = true;
    changed = true;
  }
  return !changed || WriteUnlocked(path, record, error);
}

bool BKRecordItemCurrent(const CBKDoc& doc, const BKRecordItem& recorded, BKItem* item) {
  // Gone since the survey: nothing to read, and no message about it.
  if (access(doc.ItemFullPath(recorded.m_strFolder + "\\" + recorded.m_strTitle).c_str(), F_OK) !=
      0)
    return false;
  BKItem current;
  if (!doc.ReadItem(recorded.m_strFolder + "\\" + recorded.m_strTitle, current)) return false;
  // The record holds the display form of the URL, so the current one is brought into that form
  // before they are compared.
  if (BKUrlForDisplay(current.m_strURL) != recorded.m_strUrl) return false;
  if (item) *item = std::move(current);
  return true;
}

bool BKRecordItemUnder(const BKRecordItem& recorded, const std::string& folderRel) {
  // The character after the prefix decides: for "BookMark", the folder "BookMark\News" has a
  // backslash at index 8 and is under it, "BookMark2" has a 2 there and is not. The size test
  // keeps that index in range.
  const std::string& folder = recorded.m_strFolder;
  return folder == folderRel ||
         (folder.size() > folderRel.size() && folder.compare(0, folderRel.size(), folderRel) == 0 &&
          folder[folderRel.size()] == '\\');
}
