// The kept page texts: the last two per URL, the bound, and files that are
// not the cache's own.

#include "survey/text_cache.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"
#include "survey/text_change.h"

namespace {

namespace fs = std::filesystem;

TEST(TextCacheTest, KeepsThePreviousAndTheLatestTextPerUrl) {
  BKScratchDir dir;
  BKTextCache cache(dir.Dir() + "/cache/", 1 << 20);
  const std::string url = "http://user:secret@127.0.0.1/page";
  EXPECT_EQ(BKItemTextChange(cache.Dir(), url).m_status, BKTextChangeStatus::noText);

  ASSERT_TRUE(cache.Put(url, "Title\nfirst\n"));
  EXPECT_EQ(BKItemTextChange(cache.Dir(), url).m_status, BKTextChangeStatus::oneText);
  ASSERT_TRUE(cache.Put(url, "Title\nsecond\n"));
  ASSERT_TRUE(cache.Put(url, "Title\nsecond\n"));  // the same text again keeps the change

  BKKeptTexts texts;
  ASSERT_TRUE(cache.Get(url, texts));
  EXPECT_EQ(texts.m_strPrevious, "Title\nfirst\n");
  EXPECT_EQ(texts.m_strLatest, "Title\nsecond\n");
  EXPECT_EQ(texts.m_strUrl, "http://127.0.0.1/page");  // no password on disk
  EXPECT_TRUE(BKHasTextChange(cache.Dir(), url));
  EXPECT_FALSE(BKHasTextChange(cache.Dir(), "http://127.0.0.1/other"));

  // One gzip file, in a folder only the user reads.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(cache.Dir())) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".gz");
  std::ifstream in(files[0], std::ios::binary);
  EXPECT_EQ(in.get(), 0x1f);
  EXPECT_EQ(in.get(), 0x8b);
  struct stat st;
  ASSERT_EQ(stat(cache.Dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The file a URL is kept in: the SHA-256 of the URL.
std::string FileOf(const std::string& dir, const std::string& url) {
  gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, url.c_str(), -1);
  std::string path = dir + hex + ".gz";
  g_free(hex);
  return path;
}

TEST(TextCacheTest, TheLeastRecentlyUsedGoFirstPastTheBound) {
  BKScratchDir dir;
  // Texts that do not compress: each file weighs about its 4000 bytes.
  auto noise = [](unsigned value) {
    std::string text;
    for (int i = 0; i < 4000; ++i) {
      value = value * 1103515245u + 12345u;
      text += static_cast<char>(value >> 16);
    }
    return text;
  };
  BKTextCache cache(dir.Dir() + "/cache/", 10000);
  auto url = [](int i) { return "http://127.0.0.1/" + std::to_string(i); };
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(cache.Put(url(i), noise(static_cast<unsigned>(i))));
  // Last used in the order 2, 0, 3, 1: times set by hand rather than waiting for the clock.
  auto when = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (int i : {2, 0, 3, 1}) {
    fs::last_write_time(FileOf(cache.Dir(), url(i)), when);
    when += std::chrono::minutes(1);
  }

  cache.Trim();

  BKKeptTexts texts;
  EXPECT_FALSE(cache.Get(url(2), texts));
  EXPECT_FALSE(cache.Get(url(0), texts));
  EXPECT_TRUE(cache.Get(url(3), texts));
  EXPECT_TRUE(cache.Get(url(1), texts));
}

TEST(TextCacheTest, OnlyItsOwnRegularFilesAreRead) {
  BKScratchDir dir;
  BKTextCache cache(dir.Dir() + "/cache/", 1 << 20);
  const std::string url = "http://127.0.0.1/page";
  ASSERT_TRUE(cache.Put(url, "text\n"));
  fs::path file = fs::directory_iterator(cache.Dir())->path();
  BKKeptTexts texts;

  // A symbolic link in its place is not followed.
  const std::string elsewhere = dir.Dir() + "/elsewhere.gz";
  fs::rename(file, elsewhere);
  fs::create_symlink(elsewhere, file);
  EXPECT_FALSE(cache.Get(url, texts));
  fs::remove(file);

  // Not gzip, or gzip of something else: nothing kept.
  for (const std::string& bytes : {std::string("plain"), BKGzip("VELDRIN-TEXT 1\nu\n9 9\nshort")}) {
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_FALSE(cache.Get(url, texts));
  }
  // A directory in its place neither.
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_FALSE(cache.Get(url, texts));
}

}  // namespace
