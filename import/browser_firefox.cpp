// Firefox's bookmarks: the moz_bookmarks table of places.sqlite, each row a
// folder, a bookmark or a separator below its parent, with the URL in moz_places.

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "app/c_handle.h"
#include "import/browser_bookmarks.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTypeBookmark = 1;
constexpr int kTypeFolder = 2;
// Deeper than any browser nests; a deeper folder's contents are left out.
constexpr int kMaxDepth = 100;
// More rows than any profile holds: a table this large is not read into memory.
constexpr size_t kMaxRows = 4'000'000;

// A folder of our own that holds the copy, removed with everything in it.
class PrivateCopy {
 public:
  PrivateCopy() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "veldrin-places-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_strDir = pattern;
  }
  ~PrivateCopy() {
    std::error_code ec;
    if (!m_strDir.empty()) fs::remove_all(m_strDir, ec);
  }
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;
  const std::string& Dir() const { return m_strDir; }

 private:
  std::string m_strDir;
};

struct Row {
  int m_nType = 0;
  std::string m_strTitle, m_strGuid, m_strURL;
};

std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// The names Firefox shows for its top-level folders; the table holds only short keys.
std::string RootTitle(const Row& row) {
  if (row.m_strGuid == "menu________") return "Bookmarks Menu";
  if (row.m_strGuid == "toolbar_____") return "Bookmarks Toolbar";
  if (row.m_strGuid == "unfiled_____") return "Other Bookmarks";
  if (row.m_strGuid == "mobile______") return "Mobile Bookmarks";
  return row.m_strTitle;
}

class PlacesTree {
 public:
  std::map<sqlite3_int64, Row> m_rows;
  std::multimap<sqlite3_int64, sqlite3_int64> m_children;  // parent → child, in position order
  // Set when a row's id was met twice: the table has lost its key.
  sqlite3_int64 m_nRepeated = -1;

  // Each folder is filled once: a folder met again (listed inside itself or
  // below itself) is a damaged table, which would otherwise fan out without
  // bound. False then, with the folder's id in loop.
  bool Fill(sqlite3_int64 folder, BKBookmarkNode& node, int depth, sqlite3_int64& loop) {
    if (!m_filled.insert(folder).second) {
      loop = folder;
      return false;
    }
    if (depth > kMaxDepth) return true;
    auto [first, last] = m_children.equal_range(folder);
    for (auto it = first; it != last; ++it) {
      const Row& row = m_rows.at(it->second);
      if (row.m_nType == kTypeBookmark) {
        node.m_children.push_back(BKBookmarkNode::Link(row.m_strTitle, row.m_strURL));
      } else if (row.m_nType == kTypeFolder) {
        node.m_children.push_back(BKBookmarkNode::Folder(row.m_strTitle));
        if (!Fill(it->second, node.m_children.back(), depth + 1, loop)) return false;
      }
    }
    return true;
  }

 private:
  std::set<sqlite3_int64> m_filled;
};

bool Query(sqlite3* db, PlacesTree& tree) {
  sqlite3_stmt* raw = nullptr;
  const char* sql =
      "SELECT b.id, b.parent, b.type, b.title, b.guid, p.url FROM moz_bookmarks b "
      "LEFT JOIN moz_places p ON p.id = b.fk ORDER BY b.parent, b.position, b.id";
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
  BKCHandle<sqlite3_stmt, sqlite3_finalize> statement(raw);
  int step;
  while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
    const sqlite3_int64 id = sqlite3_column_int64(raw, 0);
    Row row{sqlite3_column_int(raw, 2), Text(raw, 3), Text(raw, 4), Text(raw, 5)};
    if (!tree.m_rows.emplace(id, std::move(row)).second || tree.m_rows.size() > kMaxRows) {
      tree.m_nRepeated = id;  // read no further: the table is damaged
      return true;
    }
    tree.m_children.emplace(sqlite3_column_int64(raw, 1), id);
  }
  return step == SQLITE_DONE;
}

// Only a process that holds the database exclusively makes a reader wait;
// SQLite's own short locks (a log being recovered) pass well within this.
constexpr int kBusyMs = 1000;
// A copy of the files that a checkpoint tore is taken again this often.
constexpr int kCopyAttempts = 5;

using BKDatabase = BKCHandle<sqlite3, sqlite3_close>;

std::string Reason(sqlite3* db, int code) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(code); }

// Copies one consistent state of places and its write-ahead log into copied.
// The browser keeps the database open and checkpoints the log into it at any
// time, so the files are never copied one by one: SQLite's read lock holds one
// state of both while its backup copies it. SQLITE_BUSY: the browser holds the
// database exclusively (an old setting), so no reader gets in.
int Snapshot(const fs::path& places, const fs::path& copied, std::string& why) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(places.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  BKDatabase source(raw);
  if (rc != SQLITE_OK) {
    why = Reason(raw, rc);
    return rc;
  }
  sqlite3_busy_timeout(raw, kBusyMs);
  rc = sqlite3_open_v2(copied.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  BKDatabase target(raw);
  if (rc != SQLITE_OK) {
    why = Reason(raw, rc);
    return rc;
  }
  // A scratch copy: nothing to make durable or roll back.
  sqlite3_exec(raw, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
  sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
  if (!backup) {
    why = sqlite3_errmsg(target.get());
    return sqlite3_errcode(target.get());
  }
  // All pages in one step: one read transaction, one state.
  rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE) return SQLITE_OK;
  why = sqlite3_errstr(rc);
  return rc;
}

bool ReadCopy(const fs::path& copied, PlacesTree& tree, std::string& why) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(copied.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  BKDatabase db(raw);
  if (opened == SQLITE_OK && Query(raw, tree)) return true;
  why = Reason(raw, opened);
  return false;
}

// A database held exclusively can only be copied as files. Its log may be
// checkpointed between the two copies: a copy that does not read is taken again.
bool CopyFiles(const fs::path& places, const fs::path& copied, PlacesTree& tree, std::string& why) {
  const std::string wal = places.string() + "-wal";
  for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
    std::error_code ec;
    fs::remove(copied.string() + "-wal", ec);
    fs::remove(copied.string() + "-shm", ec);
    fs::copy_file(places, copied, fs::copy_options::overwrite_existing, ec);
    if (!ec && fs::exists(wal)) fs::copy_file(wal, copied.string() + "-wal", ec);
    if (ec) {
      why = places.string() + " could not be copied: " + ec.message();
      return false;
    }
    tree = PlacesTree();
    if (ReadCopy(copied, tree, why)) return true;
  }
  why = places.string() + " could not be read: " + why;
  return false;
}

bool ReadPlaces(const fs::path& places, const fs::path& copied, PlacesTree& tree,
                std::string& why) {
  if (Snapshot(places, copied, why) == SQLITE_OK) {
    if (ReadCopy(copied, tree, why)) return true;
    why = places.string() + " could not be read: " + why;
    return false;
  }
  // Held exclusively, or a profile SQLite cannot open in place (a folder
  // where the log's index cannot be made): the files themselves are copied.
  std::error_code ec;
  fs::remove(copied, ec);
  return CopyFiles(places, copied, tree, why);
}

}  // namespace

bool BKReadFirefoxBookmarks(const std::string& profileDir, BKBookmarkNode& root, std::string& why) {
  const fs::path places = fs::path(profileDir) / "places.sqlite";
  std::error_code ec;
  if (!fs::is_regular_file(places, ec)) {
    why = places.string() + " not found";
    return false;
  }
  PrivateCopy copy;
  if (copy.Dir().empty()) {
    why = "no temporary folder for a copy of " + places.string();
    return false;
  }
  const fs::path copied = fs::path(copy.Dir()) / "places.sqlite";
  PlacesTree tree;
  if (!ReadPlaces(places, copied, tree, why)) return false;
  const std::string damaged = places.string() + " is damaged: ";
  if (tree.m_nRepeated >= 0) {
    why = damaged +
          (tree.m_rows.size() > kMaxRows
               ? "it holds more than " + std::to_string(kMaxRows) + " bookmarks"
               : "the bookmark " + std::to_string(tree.m_nRepeated) + " is listed more than once");
    return false;
  }
  // The root (parent 0) holds the top-level folders; the tags folder is no
  // folder of bookmarks but an index of them.
  root = BKBookmarkNode::Folder("");
  auto [first, last] = tree.m_children.equal_range(0);
  for (auto top = first; top != last; ++top) {
    auto [tf, tl] = tree.m_children.equal_range(top->second);
    for (auto it = tf; it != tl; ++it) {
      const Row& row = tree.m_rows.at(it->second);
      if (row.m_nType != kTypeFolder || row.m_strGuid == "tags________") continue;
      BKBookmarkNode folder = BKBookmarkNode::Folder(RootTitle(row));
      sqlite3_int64 loop = -1;
      if (!tree.Fill(it->second, folder, 1, loop)) {
        root = BKBookmarkNode::Folder("");
        why = damaged + "the folder " + std::to_string(loop) + " is listed inside itself";
        return false;
      }
      if (!folder.m_children.empty()) root.m_children.push_back(std::move(folder));
    }
  }
  return true;
}
