#include "survey/text_cache.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/c_handle.h"
#include "app/paths.h"
#include "survey/url_display.h"

namespace {

namespace fs = std::filesystem;

// Two texts of at most the body's limit each, and their URL: anything
// bigger is no file of ours.
constexpr size_t kMaxUnpacked = size_t{8} * 1024 * 1024;
constexpr size_t kMaxFile = size_t{8} * 1024 * 1024;
constexpr const char* kMagic = "VELDRIN-TEXT 1\n";

bool Convert(GConverter* converter, const std::string& in, size_t limit, std::string& out) {
  std::vector<char> buffer(64 * 1024);
  size_t done = 0;
  for (;;) {
    gsize read = 0, written = 0;
    GError* error = nullptr;
    const GConverterResult result =
        g_converter_convert(converter, in.data() + done, in.size() - done, buffer.data(),
                            buffer.size(), G_CONVERTER_INPUT_AT_END, &read, &written, &error);
    if (result == G_CONVERTER_ERROR) {
      g_error_free(error);
      return false;
    }
    done += read;
    out.append(buffer.data(), written);
    if (out.size() > limit) return false;
    if (result == G_CONVERTER_FINISHED) return true;
  }
}

bool ReadRegular(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kMaxFile;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) got += static_cast<size_t>(n);
    }
  }
  close(fd);
  return ok;
}

// The file: magic, the URL, the two sizes, then both texts.
std::string Pack(const BKKeptTexts& texts) {
  return std::string(kMagic) + texts.m_strUrl + "\n" + std::to_string(texts.m_strPrevious.size()) +
         " " + std::to_string(texts.m_strLatest.size()) + "\n" + texts.m_strPrevious +
         texts.m_strLatest;
}

bool Unpack(const std::string& bytes, BKKeptTexts& texts) {
  const std::string magic = kMagic;
  if (bytes.compare(0, magic.size(), magic) != 0) return false;
  const size_t urlEnd = bytes.find('\n', magic.size());
  if (urlEnd == std::string::npos) return false;
  const size_t sizesEnd = bytes.find('\n', urlEnd + 1);
  if (sizesEnd == std::string::npos) return false;
  unsigned long long previous = 0, latest = 0;
  if (std::sscanf(bytes.c_str() + urlEnd + 1, "%llu %llu", &previous, &latest) != 2) return false;
  const size_t start = sizesEnd + 1;
  if (bytes.size() - start != previous + latest) return false;
  texts.m_strUrl = bytes.substr(magic.size(), urlEnd - magic.size());
  texts.m_strPrevious = bytes.substr(start, previous);
  texts.m_strLatest = bytes.substr(start + previous);
  return true;
}

bool WriteAtomically(const std::string& path, const std::string& bytes) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  size_t put = 0;
  bool ok = true;
  while (ok && put < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) put += static_cast<size_t>(n);
  }
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

}  // namespace

std::string BKGzip(const std::string& bytes) {
  BKCHandle<GZlibCompressor, g_object_unref> compressor(
      g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
  std::string out;
  Convert(G_CONVERTER(compressor.get()), bytes, SIZE_MAX, out);
  return out;
}

bool BKGunzip(const std::string& gz, size_t limit, std::string& bytes) {
  BKCHandle<GZlibDecompressor, g_object_unref> decompressor(
      g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP));
  bytes.clear();
  return Convert(G_CONVERTER(decompressor.get()), gz, limit, bytes);
}

BKTextCache::BKTextCache(std::string dir, uint64_t limitBytes)
    : m_strDir(std::move(dir)), m_nLimit(limitBytes) {}

std::string BKTextCache::FileOf(const std::string& url) const {
  BKCHandle<gchar, g_free> hex(g_compute_checksum_for_string(G_CHECKSUM_SHA256, url.data(),
                                                             static_cast<gssize>(url.size())));
  return m_strDir + hex.get() + ".gz";
}

bool BKTextCache::Get(const std::string& url, BKKeptTexts& texts) const {
  std::string gz, bytes;
  if (m_strDir.empty() || !ReadRegular(FileOf(url), gz) || !BKGunzip(gz, kMaxUnpacked, bytes)) {
    return false;
  }
  return Unpack(bytes, texts);
}

bool BKTextCache::Put(const std::string& url, const std::string& text) {
  if (m_strDir.empty()) return false;
  BKKeptTexts texts;
  const bool kept = Get(url, texts);
  if (kept && texts.m_strLatest != text) texts.m_strPrevious = std::move(texts.m_strLatest);
  texts.m_strLatest = text;
  texts.m_strUrl = BKUrlForDisplay(url);
  std::error_code ec;
  fs::create_directories(m_strDir, ec);
  // A cache of what pages say is the user's own to read.
  chmod(m_strDir.c_str(), 0700);
  // Rewritten also when nothing changed: the file's time is its last use.
  return WriteAtomically(FileOf(url), BKGzip(Pack(texts)));
}

void BKTextCache::Trim() const {
  struct Entry {
    fs::path m_path;
    fs::file_time_type m_time;
    uint64_t m_nSize;
  };
  std::vector<Entry> entries;
  uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(m_strDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".gz") continue;
    const uint64_t size = it->file_size(ec);
    if (ec) continue;
    entries.push_back({it->path(), it->last_write_time(ec), size});
    total += size;
  }
  if (total <= m_nLimit) return;
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.m_time < b.m_time; });
  for (const Entry& entry : entries) {
    if (total <= m_nLimit) break;
    if (fs::remove(entry.m_path, ec)) total -= entry.m_nSize;
  }
}

std::string BKTextCacheDir(const BKPaths& paths) {
  if (paths.m_bHomeGiven) return paths.m_szAppDir + "cache/";
  return std::string(g_get_user_cache_dir()) + "/Veldrin/";
}
