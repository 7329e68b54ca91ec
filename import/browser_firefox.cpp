// Firefox's bookmarks: the moz_bookmarks table of places.sqlite, each row a
// folder, a bookmark or a separator below its parent, with the URL in moz_places.

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "app/c_handle.h"
#include "import/browser_bookmarks.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTypeBookmark = 1;
constexpr int kTypeFolder = 2;
// Deeper than any browser nests; a damaged table with a loop stops here.
constexpr int kMaxDepth = 100;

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

  void Fill(sqlite3_int64 folder, BKBookmarkNode& node, int depth) const {
    if (depth > kMaxDepth) return;
    auto [first, last] = m_children.equal_range(folder);
    for (auto it = first; it != last; ++it) {
      const Row& row = m_rows.at(it->second);
      if (row.m_nType == kTypeBookmark) {
        node.m_children.push_back(BKBookmarkNode::Link(row.m_strTitle, row.m_strURL));
      } else if (row.m_nType == kTypeFolder) {
        node.m_children.push_back(BKBookmarkNode::Folder(row.m_strTitle));
        Fill(it->second, node.m_children.back(), depth + 1);
      }
    }
  }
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
    tree.m_rows.emplace(id, std::move(row));
    tree.m_children.emplace(sqlite3_column_int64(raw, 1), id);
  }
  return step == SQLITE_DONE;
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
  // The write-ahead log holds what Firefox has not yet put into the database.
  const fs::path copied = fs::path(copy.Dir()) / "places.sqlite";
  fs::copy_file(places, copied, ec);
  if (!ec && fs::exists(places.string() + "-wal"))
    fs::copy_file(places.string() + "-wal", copied.string() + "-wal", ec);
  if (ec) {
    why = places.string() + " could not be copied: " + ec.message();
    return false;
  }
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(copied.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  BKCHandle<sqlite3, sqlite3_close> db(raw);
  PlacesTree tree;
  if (opened != SQLITE_OK || !Query(raw, tree)) {
    why = places.string() + " could not be read: " + (raw ? sqlite3_errmsg(raw) : "no memory");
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
      tree.Fill(it->second, folder, 1);
      if (!folder.m_children.empty()) root.m_children.push_back(std::move(folder));
    }
  }
  return true;
}
