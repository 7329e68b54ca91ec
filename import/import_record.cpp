#include "import/import_record.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "app/paths.h"

namespace {

using json = nlohmann::json;

constexpr int kVersion = 1;
// Bytes hashed at each end of the bookmark file: an export rewritten by the
// browser differs there (its header, its last folders) even at the same size.
constexpr off_t kHashedEnd = 64 << 10;
// Far above a real record: a line per few thousand links.
constexpr off_t kMaxSize = 4 << 20;

// FNV-1a: stable across builds, so a record outlives an update of the program.
uint64_t Hash(std::string_view bytes, uint64_t hash = 14695981039346656037ull) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

bool HashEnds(int fd, off_t size, uint64_t& hash) {
  std::string block;
  hash = Hash({});
  for (const off_t start : {off_t{0}, std::max<off_t>(0, size - kHashedEnd)}) {
    block.resize(static_cast<size_t>(std::min(size - start, kHashedEnd)));
    size_t done = 0;
    while (done < block.size()) {
      const ssize_t n = pread(fd, block.data() + done, block.size() - done, start + off_t(done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    hash = Hash(block, hash);
  }
  return true;
}

json Header(const BKImportSource& s) {
  return {{"version", kVersion}, {"data", s.m_strDataDir},   {"destination", s.m_strDestination},
          {"size", s.m_nSize},   {"mtime_ns", s.m_nMtimeNs}, {"inode", s.m_nInode},
          {"hash", s.m_nHash},   {"dest_dev", s.m_nDestDev}, {"dest_inode", s.m_nDestInode}};
}

// Opens a file of the program's own: never through a link, never a FIFO's wait.
int OpenOwn(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string BKImportRecordDir(const BKPaths& paths) {
  if (paths.m_bHomeGiven) return paths.m_szAppDir;
  return std::string(g_get_user_state_dir()) + "/Veldrin/";
}

bool BKDescribeImportSource(int fd, const std::string& destFull, BKImportSource& source) {
  struct stat st, dest;
  if (fstat(fd, &st) != 0 || stat(destFull.c_str(), &dest) != 0) return false;
  source.m_nSize = static_cast<uint64_t>(st.st_size);
  source.m_nMtimeNs = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<uint64_t>(st.st_mtim.tv_nsec);
  source.m_nInode = st.st_ino;
  source.m_nDestDev = dest.st_dev;
  source.m_nDestInode = dest.st_ino;
  return HashEnds(fd, st.st_size, source.m_nHash);
}

BKImportRecord::BKImportRecord(const std::string& dir, const BKImportSource& source)
    : m_source(source) {
  char name[48];
  std::snprintf(
      name, sizeof name, "Import-%016llx.progress",
      static_cast<unsigned long long>(Hash(source.m_strDataDir + '\n' + source.m_strDestination)));
  m_strPath = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

BKImportRecord::~BKImportRecord() {
  if (m_fd >= 0) close(m_fd);
}

std::optional<BKImportMark> BKImportRecord::Read() const {
  const int fd = OpenOwn(m_strPath, O_RDONLY);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::string text;
  if (fstat(fd, &st) == 0 && st.st_size <= kMaxSize) {
    text.resize(static_cast<size_t>(st.st_size));
    const ssize_t n = read(fd, text.data(), text.size());
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  close(fd);
  // Only whole lines count: the last may have been cut by a crash.
  std::optional<BKImportMark> mark;
  bool header = true;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const json line = json::parse(std::string_view(text).substr(at, end - at), nullptr, false);
    if (line.is_discarded() || !line.is_object()) {
      // A line cut short by a crash, ended by the run after it: it said
      // nothing. Only what names the source must be whole.
      if (header) return std::nullopt;
      continue;
    }
    if (header) {
      if (line != Header(m_source)) return std::nullopt;
      header = false;
    } else if (line.contains("diverged")) {
      return std::nullopt;
    } else {
      BKImportMark next;
      if (!line.contains("links") || !line["links"].is_number_integer() ||
          !line.value("item", json()).is_string() || !line.value("url", json()).is_string())
        return std::nullopt;
      next.m_nLinks = line["links"].get<long long>();
      next.m_strItem = line["item"].get<std::string>();
      next.m_strUrl = line["url"].get<std::string>();
      mark = std::move(next);
    }
  }
  if (header) return std::nullopt;
  return mark ? mark : BKImportMark{};
}

bool BKImportRecord::Open(bool continueRecord) {
  const std::string dir = m_strPath.substr(0, m_strPath.rfind('/'));
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return false;
  if (continueRecord) {
    m_fd = OpenOwn(m_strPath, O_WRONLY | O_APPEND);
    if (m_fd < 0) return false;
    // A line cut by a crash ends here, so that the next line stands alone.
    struct stat st;
    char last = '\n';
    if (fstat(m_fd, &st) == 0 && st.st_size > 0 && pread(m_fd, &last, 1, st.st_size - 1) == 1 &&
        last != '\n' && !Append("")) {
      return false;
    }
    return true;
  }
  m_fd = OpenOwn(m_strPath, O_WRONLY | O_APPEND | O_CREAT | O_TRUNC);
  return m_fd >= 0 && Append(Header(m_source).dump(-1, ' ', false, json::error_handler_t::replace));
}

void BKImportRecord::Note(const BKImportMark& mark) {
  Append(json{{"links", mark.m_nLinks}, {"item", mark.m_strItem}, {"url", mark.m_strUrl}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

void BKImportRecord::Diverged() {
  if (Append(json{{"diverged", true}}.dump())) fdatasync(m_fd);
}

void BKImportRecord::Remove() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  unlink(m_strPath.c_str());
}

bool BKImportRecord::Append(const std::string& line) {
  if (m_fd < 0) return false;
  const std::string bytes = line + '\n';
  // One write per line: O_APPEND keeps it whole against a reader.
  return write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}
