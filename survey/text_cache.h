#pragma once
// The last two normalised texts of each page whose text a survey read, so
// that what changed can be shown later. One gzip file per URL (named by the
// SHA-256 of the URL as the item holds it) in the user's cache folder, never
// in Data/: it can be deleted at any time and costs only the next diff.
// Bounded: the files least recently used go first. Written atomically
// (temporary file + rename); only regular files are read, never through a
// symbolic link.

#include <cstdint>
#include <string>

struct BKPaths;

struct BKKeptTexts {
  std::string m_strUrl;       // shown without user-info
  std::string m_strPrevious;  // empty until the text changed once
  std::string m_strLatest;
};

class BKTextCache {
 public:
  // dir with a trailing '/'; made when the first text is put.
  BKTextCache(std::string dir, uint64_t limitBytes);

  // Keeps text as the page's latest; the kept latest becomes the previous
  // when it differs. False when it could not be written.
  bool Put(const std::string& url, const std::string& text);
  // What is kept for url; false when nothing (or nothing readable) is.
  bool Get(const std::string& url, BKKeptTexts& texts) const;
  // Drops the least recently used files until the folder is within its bound.
  void Trim() const;

  const std::string& Dir() const { return m_strDir; }

 private:
  std::string FileOf(const std::string& url) const;

  std::string m_strDir;
  uint64_t m_nLimit;
};

// DIR/cache/ with --home, else $XDG_CACHE_HOME/Veldrin/.
std::string BKTextCacheDir(const BKPaths& paths);

// gzip of bytes, and back (false on a broken stream or one that unpacks past limit).
std::string BKGzip(const std::string& bytes);
bool BKGunzip(const std::string& gz, size_t limit, std::string& bytes);
