// Firefox read while it writes: a writer with its own connection keeps adding
// bookmarks and checkpointing the WAL into the database while imports read
// the profile. Every import must succeed and see a whole state.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "import/browser_bookmarks.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Bookmarks in the toolbar before the writer starts; every snapshot has them all.
constexpr int kBaseLinks = 20000;
constexpr int kImports = 50;

bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The tables the importer reads, with the columns Firefox gives them.
void MakePlaces(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string sql =
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,"
      " rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, guid TEXT UNIQUE);"
      "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
      " parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER,"
      " folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT UNIQUE,"
      " syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1);"
      "CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type);"
      "CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent, position);"
      "INSERT INTO moz_bookmarks (id, type, parent, position, title, guid) VALUES"
      " (1, 2, 0, 0, '', 'root________'), (2, 2, 1, 0, 'menu', 'menu________'),"
      " (3, 2, 1, 1, 'toolbar', 'toolbar_____'), (4, 2, 1, 2, 'tags', 'tags________'),"
      " (5, 2, 1, 3, 'unfiled', 'unfiled_____');"
      "BEGIN;";
  for (int i = 0; i < kBaseLinks; ++i) {
    const std::string n = std::to_string(i);
    sql += "INSERT INTO moz_places (id, url, title, guid) VALUES (" + n + ", 'http://127.0.0.1:1/" +
           n + "', 'Page " + n + "', 'p" + n + "');";
    sql += "INSERT INTO moz_bookmarks (type, fk, parent, position, title, guid) VALUES (1, " + n +
           ", 3, " + n + ", 'Page " + n + " with a title of some length', 'b" + n + "');";
  }
  sql += "COMMIT;";
  EXPECT_TRUE(Exec(db, sql)) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Adds bookmarks to the menu one transaction at a time and checkpoints after
// every few, as the browser does while the user works. Readers can wait for
// a number of checkpoints to have happened.
class BKPlacesWriter {
 public:
  explicit BKPlacesWriter(const std::string& path) : m_thread([this, path] { Run(path); }) {}
  ~BKPlacesWriter() {
    m_bStop = true;
    m_thread.join();
  }
  // Waits until the writer has checkpointed `count` times in all.
  void WaitForCheckpoints(int count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_nCheckpoints >= count || m_bFailed; });
  }
  int Checkpoints() {
    std::lock_guard lock(m_mutex);
    return m_nCheckpoints;
  }
  bool Failed() const { return m_bFailed; }

 private:
  void Run(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return Fail();
    sqlite3_busy_timeout(db, 5000);
    // Fast as a browser on a fast disk: the log fills and is copied back often.
    Exec(db, "PRAGMA wal_autocheckpoint=0; PRAGMA synchronous=OFF");
    for (int row = 100000; !m_bStop; ++row) {
      const std::string n = std::to_string(row);
      if (!Exec(db, "BEGIN; INSERT INTO moz_places (id, url, title, guid) VALUES (" + n +
                        ", 'http://127.0.0.1:1/new" + n + "', 'New', 'p" + n +
                        "'); INSERT INTO moz_bookmarks (type, fk, parent, position, title, guid)"
                        " VALUES (1, " +
                        n + ", 2, " + n + ", 'New " + n + "', 'b" + n +
                        "'); UPDATE moz_bookmarks SET lastModified = " + n +
                        " WHERE id % 50 = " + std::to_string(row % 50) + "; COMMIT;"))
        return Fail();
      if (row % 5 != 0) continue;
      // A reader's snapshot may hold the log back: the checkpoint then copies
      // what it can, and the truncation waits for a later one.
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      {
        std::lock_guard lock(m_mutex);
        ++m_nCheckpoints;
      }
      m_changed.notify_all();
    }
    sqlite3_close(db);
  }
  void Fail() {
    m_bFailed = true;
    m_changed.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_nCheckpoints = 0;
  std::atomic<bool> m_bStop{false}, m_bFailed{false};
  std::thread m_thread;
};

size_t CountLinks(const BKBookmarkNode& node) {
  size_t links = 0;
  for (const BKBookmarkNode& child : node.m_children)
    links += child.m_bFolder ? CountLinks(child) : 1;
  return links;
}

TEST(FirefoxSnapshot, ImportsNeverFailWhileTheBrowserWritesAndCheckpoints) {
  BKTempHome home;
  const std::string profile = home.Dir() + "/profile";
  fs::create_directories(profile);
  MakePlaces(profile + "/places.sqlite");
  BKPlacesWriter writer(profile + "/places.sqlite");

  int failures = 0;
  std::string firstWhy;
  size_t lastLinks = kBaseLinks;
  for (int i = 0; i < kImports; ++i) {
    // Each import starts after the writer has checkpointed again.
    writer.WaitForCheckpoints(writer.Checkpoints() + 1);
    ASSERT_FALSE(writer.Failed());
    BKBookmarkNode root;
    std::string why;
    if (!BKReadFirefoxBookmarks(profile, root, why)) {
      if (firstWhy.empty()) firstWhy = why;
      ++failures;
      continue;
    }
    // A later snapshot never has fewer links than an earlier one.
    const size_t links = CountLinks(root);
    EXPECT_GE(links, lastLinks);
    lastLinks = links;
  }
  EXPECT_EQ(failures, 0) << "of " << kImports << "; first: " << firstWhy;
  EXPECT_GT(lastLinks, static_cast<size_t>(kBaseLinks));
  // The profile keeps only the browser's own files.
  for (const auto& entry : fs::directory_iterator(profile))
    EXPECT_EQ(entry.path().filename().string().rfind("places.sqlite", 0), 0u) << entry.path();
}

}  // namespace
