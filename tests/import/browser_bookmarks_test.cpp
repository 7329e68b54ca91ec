// Bookmarks straight from a browser's store: places.sqlite and Chromium's
// Bookmarks file made here by their own libraries, profiles found below a
// made-up home, and the import landing as a bookmark file's does.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "import/browser_bookmarks.h"
#include "store/doc.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

namespace fs = std::filesystem;

// Writes a places.sqlite as Firefox keeps it: WAL journal and an exclusive
// lock held while open, the last bookmarks still in the log.
class BKPlacesFixture {
 public:
  explicit BKPlacesFixture(const std::string& dir) {
    fs::create_directories(dir);
    EXPECT_EQ(sqlite3_open((dir + "/places.sqlite").c_str(), &m_db), SQLITE_OK);
    Exec(
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; PRAGMA locking_mode=EXCLUSIVE;"
        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT);"
        "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER,"
        " parent INTEGER, position INTEGER, title TEXT, guid TEXT);"
        "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________'),"
        " (2, 2, NULL, 1, 0, 'menu', 'menu________'),"
        " (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____'),"
        " (4, 2, NULL, 1, 2, 'tags', 'tags________'),"
        " (5, 2, NULL, 1, 3, 'unfiled', 'unfiled_____');"
        "INSERT INTO moz_places VALUES (1, 'http://127.0.0.1:1/a', 'page'),"
        " (2, 'http://127.0.0.1:1/b', NULL);"
        // Positions out of row order; a separator; a tag (no bookmark folder).
        "INSERT INTO moz_bookmarks VALUES (10, 1, 1, 3, 2, 'Second', 'g10'),"
        " (11, 2, NULL, 3, 0, 'Dev/Ops', 'g11'),"
        " (12, 1, 2, 11, 0, 'Same', 'g12'), (13, 1, 1, 11, 1, 'Same', 'g13'),"
        " (14, 3, NULL, 3, 1, NULL, 'g14'),"
        " (15, 2, NULL, 4, 0, 'tagname', 'g15'), (16, 1, 1, 15, 0, 'Tagged', 'g16'),"
        " (17, 1, 2, 2, 0, 'In menu', 'g17');");
  }
  ~BKPlacesFixture() { sqlite3_close(m_db); }
  void Exec(const char* sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
  }

 private:
  sqlite3* m_db = nullptr;
};

void WriteChromium(const std::string& dir) {
  fs::create_directories(dir);
  const nlohmann::json link = {
      {"type", "url"}, {"name", "Chrome & co"}, {"url", "http://127.0.0.1:1/c"}};
  const nlohmann::json bookmarks = {
      {"version", 1},
      {"roots",
       {{"other", {{"type", "folder"}, {"name", "Other bookmarks"}, {"children", {link}}}},
        {"bookmark_bar",
         {{"type", "folder"},
          {"name", "Bookmarks bar"},
          {"children", {{{"type", "folder"}, {"name", "Sub"}, {"children", {link, link}}}, link}}}},
        {"synced",
         {{"type", "folder"},
          {"name", "Mobile bookmarks"},
          {"children", nlohmann::json::array()}}}}}};
  std::ofstream(dir + "/Bookmarks") << bookmarks.dump(3);
}

std::vector<std::string> Lines(const BKBookmarkNode& node, const std::string& path = "") {
  std::vector<std::string> out;
  for (const BKBookmarkNode& child : node.m_children) {
    if (!child.m_bFolder) {
      out.push_back(path + child.m_strTitle + "|" + child.m_strURL);
      continue;
    }
    out.push_back(path + child.m_strTitle + "/");
    for (const std::string& line : Lines(child, path + child.m_strTitle + "/")) out.push_back(line);
  }
  return out;
}

TEST(BrowserBookmarks, FirefoxIsReadFromAPrivateCopyOfItsLockedDatabase) {
  BKTempHome home;
  const std::string profile = home.Dir() + "/ff";
  BKPlacesFixture places(profile);
  BKBookmarkNode root;
  std::string why;
  ASSERT_TRUE(BKReadBrowserBookmarks(BKBrowser::firefox, profile, root, why)) << why;
  // Top-level folders by Firefox's names, empty ones and the tags left out.
  EXPECT_EQ(Lines(root), (std::vector<std::string>{
                             "Bookmarks Menu/", "Bookmarks Menu/In menu|http://127.0.0.1:1/b",
                             "Bookmarks Toolbar/", "Bookmarks Toolbar/Dev/Ops/",
                             "Bookmarks Toolbar/Dev/Ops/Same|http://127.0.0.1:1/b",
                             "Bookmarks Toolbar/Dev/Ops/Same|http://127.0.0.1:1/a",
                             "Bookmarks Toolbar/Second|http://127.0.0.1:1/a"}));
  // Nothing of the copy stays behind; the profile is as it was.
  EXPECT_FALSE(fs::exists(profile + "/places.sqlite-journal"));

  EXPECT_FALSE(BKReadBrowserBookmarks(BKBrowser::firefox, home.Dir() + "/none", root, why));
  EXPECT_NE(why.find("places.sqlite"), std::string::npos);
  home.WriteFile("bad/places.sqlite", "not a database");
  EXPECT_FALSE(BKReadBrowserBookmarks(BKBrowser::firefox, home.Dir() + "/bad", root, why));
}

TEST(BrowserBookmarks, ChromiumFileIsReadBarFirst) {
  BKTempHome home;
  WriteChromium(home.Dir() + "/c");
  BKBookmarkNode root;
  std::string why;
  ASSERT_TRUE(BKReadBrowserBookmarks(BKBrowser::chromium, home.Dir() + "/c", root, why)) << why;
  EXPECT_EQ(Lines(root), (std::vector<std::string>{
                             "Bookmarks bar/", "Bookmarks bar/Sub/",
                             "Bookmarks bar/Sub/Chrome & co|http://127.0.0.1:1/c",
                             "Bookmarks bar/Sub/Chrome & co|http://127.0.0.1:1/c",
                             "Bookmarks bar/Chrome & co|http://127.0.0.1:1/c", "Other bookmarks/",
                             "Other bookmarks/Chrome & co|http://127.0.0.1:1/c"}));
  home.WriteFile("broken/Bookmarks", "{\"roots\": [");
  EXPECT_FALSE(BKReadBrowserBookmarks(BKBrowser::chromium, home.Dir() + "/broken", root, why));
  EXPECT_FALSE(BKReadBrowserBookmarks(BKBrowser::chromium, home.Dir() + "/none", root, why));
}

// Larger than any file the program reads whole: a big collection is still read,
// as a stream, in full.
TEST(BrowserBookmarks, ChromiumFileOfAnySizeIsRead) {
  BKTempHome home;
  fs::create_directories(home.Dir() + "/big");
  constexpr int kLinks = 240000;
  {
    std::ofstream out(home.Dir() + "/big/Bookmarks");
    const std::string padding(200, 'x');
    out << "{\"checksum\": \"0\", \"roots\": {\"bookmark_bar\": {\"children\": [";
    for (int i = 0; i < kLinks; ++i) {
      out << (i ? "," : "") << "{\"date_added\": \"13300000000000000\", \"guid\": \"" << padding
          << "\", \"id\": \"" << i << "\", \"name\": \"Link " << i
          << "\", \"type\": \"url\", \"url\": \"http://127.0.0.1:1/" << i << "\"}";
    }
    out << "], \"name\": \"Bar\", \"type\": \"folder\"}}, \"version\": 1}";
  }
  ASSERT_GT(fs::file_size(home.Dir() + "/big/Bookmarks"), 64u << 20);
  BKBookmarkNode root;
  std::string why;
  ASSERT_TRUE(BKReadBrowserBookmarks(BKBrowser::chromium, home.Dir() + "/big", root, why)) << why;
  ASSERT_EQ(root.m_children.size(), 1u);
  const BKBookmarkNode& bar = root.m_children[0];
  EXPECT_EQ(bar.m_strTitle, "Bar");
  ASSERT_EQ(bar.m_children.size(), static_cast<size_t>(kLinks));
  EXPECT_EQ(bar.m_children.back().m_strTitle, "Link " + std::to_string(kLinks - 1));
  EXPECT_EQ(bar.m_children.back().m_strURL, "http://127.0.0.1:1/" + std::to_string(kLinks - 1));
}

TEST(BrowserBookmarks, ProfilesAreFoundWhereEachBrowserKeepsThem) {
  BKTempHome temp;
  const std::string home = temp.Dir() + "/home";
  // Firefox: the installation's default first, then Default=1, then the rest;
  // a profile without places.sqlite is passed over; snap and flatpak after.
  temp.WriteFile("home/.mozilla/firefox/profiles.ini",
                 "[Profile0]\nName=old\nIsRelative=1\nPath=old.default\nDefault=1\n\n"
                 "[Profile1]\nName=new\nIsRelative=1\nPath=new.default-release\n\n"
                 "[Profile2]\nName=abs\nIsRelative=0\nPath=" +
                     home +
                     "/elsewhere\n\n"
                     "[Profile3]\nName=empty\nIsRelative=1\nPath=empty\n\n"
                     "[Install4F96D1932A9F858E]\nDefault=new.default-release\nLocked=1\n");
  for (const char* dir :
       {"home/.mozilla/firefox/old.default", "home/.mozilla/firefox/new.default-release",
        "home/elsewhere", "home/snap/firefox/common/.mozilla/firefox/s.default",
        "home/.var/app/org.mozilla.firefox/.mozilla/firefox/f.default"})
    temp.WriteFile(std::string(dir) + "/places.sqlite", "");
  temp.MakeDir("home/.mozilla/firefox/empty");
  temp.WriteFile("home/snap/firefox/common/.mozilla/firefox/profiles.ini",
                 "[Profile0]\nPath=s.default\nIsRelative=1\n");
  temp.WriteFile("home/.var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini",
                 "[Profile0]\nPath=f.default\nIsRelative=1\nDefault=1\n");
  const std::string ff = home + "/.mozilla/firefox/";
  EXPECT_EQ(BKFindBrowserProfiles(BKBrowser::firefox, home, ""),
            (std::vector<std::string>{
                ff + "new.default-release", ff + "old.default", home + "/elsewhere",
                home + "/snap/firefox/common/.mozilla/firefox/s.default",
                home + "/.var/app/org.mozilla.firefox/.mozilla/firefox/f.default"}));

  // The Chromium family: each browser's Default profile, in the configuration
  // folder ($XDG_CONFIG_HOME when set), then snap, then flatpak.
  for (const char* dir :
       {"config/google-chrome/Default", "config/BraveSoftware/Brave-Browser/Default",
        "home/.config/chromium/Default", "home/snap/chromium/common/chromium/Default",
        "home/.var/app/com.vivaldi.Vivaldi/config/vivaldi/Default"})
    temp.WriteFile(std::string(dir) + "/Bookmarks", "{}");
  temp.MakeDir("config/microsoft-edge/Default");  // no Bookmarks file: passed over
  EXPECT_EQ(
      BKFindBrowserProfiles(BKBrowser::chromium, home, temp.Dir() + "/config"),
      (std::vector<std::string>{temp.Dir() + "/config/google-chrome/Default",
                                temp.Dir() + "/config/BraveSoftware/Brave-Browser/Default",
                                home + "/snap/chromium/common/chromium/Default",
                                home + "/.var/app/com.vivaldi.Vivaldi/config/vivaldi/Default"}));
  EXPECT_EQ(BKFindBrowserProfiles(BKBrowser::chromium, home, "")[0],
            home + "/.config/chromium/Default");
  EXPECT_TRUE(BKFindBrowserProfiles(BKBrowser::firefox, temp.Dir() + "/nobody", "").empty());

  // A fresh Firefox keeps its profiles in the configuration folder, with no
  // ~/.mozilla; the installation's default comes before the one marked Default=1.
  const std::string fresh = temp.Dir() + "/fresh";
  for (const std::string config : {"fresh/.config", "xdg"}) {
    temp.WriteFile(config + "/mozilla/firefox/profiles.ini",
                   "[Profile1]\nPath=a.default\nIsRelative=1\nDefault=1\n\n"
                   "[Profile0]\nPath=b.default-esr\nIsRelative=1\n\n"
                   "[InstallABCDEF]\nDefault=b.default-esr\n");
    temp.WriteFile(config + "/mozilla/firefox/a.default/places.sqlite", "");
    temp.WriteFile(config + "/mozilla/firefox/b.default-esr/places.sqlite", "");
  }
  const std::string xdg = temp.Dir() + "/xdg/mozilla/firefox/";
  EXPECT_EQ(BKFindBrowserProfiles(BKBrowser::firefox, fresh, temp.Dir() + "/xdg"),
            (std::vector<std::string>{xdg + "b.default-esr", xdg + "a.default"}));
  EXPECT_EQ(BKFindBrowserProfiles(BKBrowser::firefox, fresh, "")[0],
            fresh + "/.config/mozilla/firefox/b.default-esr");
}

class ImportBrowserCli : public ::testing::Test {
 protected:
  BKRunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", m_home.Dir(), "import-browser"});
    return BKVeldrinProcess(m_home, args).Wait();
  }
  std::string Url(const std::string& itemRel) {
    BKItem item;
    return m_doc.ReadItem(itemRel, item) ? item.m_strURL : "";
  }
  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

// Names as the bookmark-file import gives them: "/" as "／", a second link of
// one title numbered; the profile found in the user's home.
TEST_F(ImportBrowserCli, LandsAsABookmarkFileImportDoes) {
  // Where a fresh Firefox keeps its profile: below $XDG_CONFIG_HOME.
  BKPlacesFixture places(m_home.Dir() + "/u/config/mozilla/firefox/p.default");
  m_home.WriteFile(
      "u/config/mozilla/firefox/profiles.ini",
      "[Profile0]\nPath=p.default\nIsRelative=1\n\n[Install4F96]\nDefault=p.default\n");
  BKScopedEnv home("HOME", m_home.Dir() + "/u");
  BKScopedEnv config("XDG_CONFIG_HOME", m_home.Dir() + "/u/config");
  BKRunResult run = Run({"firefox"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ﾌﾞｯｸﾏｰｸの移行に成功しました\n");
  const std::string dev = "BookMark\\Firefoxのブックマーク\\Bookmarks Toolbar\\Dev／Ops\\";
  EXPECT_EQ(Url(dev + "Same"), "http://127.0.0.1:1/b");
  EXPECT_EQ(Url(dev + "Same (2)"), "http://127.0.0.1:1/a");

  // A Chromium profile given, into a folder of the collection under a name.
  WriteChromium(m_home.Dir() + "/chrome");
  m_home.MakeFolder("BookMark\\Web");
  run = Run({"chromium", "--profile", m_home.Dir() + "/chrome", "--into", "Web", "--name", "C"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Url("BookMark\\Web\\C\\Other bookmarks\\Chrome & co"), "http://127.0.0.1:1/c");
  EXPECT_EQ(Url("BookMark\\Web\\C\\Bookmarks bar\\Sub\\Chrome & co (2)"), "http://127.0.0.1:1/c");

  // The same destination again, or no profile: refused, and nothing is made.
  run = Run({"chromium", "--profile", m_home.Dir() + "/chrome", "--into", "Web", "--name", "C"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "同じ名前のﾌｫﾙﾀﾞが既に存在します\n");
  BKScopedEnv nobody("HOME", m_home.Dir() + "/nobody");
  BKScopedEnv noConfig("XDG_CONFIG_HOME", m_home.Dir() + "/nobody/.config");
  run = Run({"chromium"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--profile"), std::string::npos);
  EXPECT_FALSE(fs::exists(m_home.BookMark() + "/Chromiumのブックマーク"));

  // A profile without bookmarks: nothing to import, and nothing is made.
  BKPlacesFixture empty(m_home.Dir() + "/empty");
  empty.Exec("DELETE FROM moz_bookmarks WHERE id > 5");
  run = Run({"firefox", "--profile", m_home.Dir() + "/empty", "--name", "E"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("holds no bookmarks; nothing was imported"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(m_home.BookMark() + "/E"));
}

// A table without its key, a folder listed as its own child three times:
// each folder is visited once, so the damage is found, told, and nothing made.
TEST_F(ImportBrowserCli, ADamagedPlacesTableIsRefusedWithoutFanningOut) {
  BKPlacesFixture places(m_home.Dir() + "/ff");
  places.Exec(
      "CREATE TABLE keyless AS SELECT * FROM moz_bookmarks; DROP TABLE moz_bookmarks;"
      "ALTER TABLE keyless RENAME TO moz_bookmarks;"
      "INSERT INTO moz_bookmarks VALUES (11, 2, NULL, 11, 0, 'Dev/Ops', 'g11'),"
      " (11, 2, NULL, 11, 1, 'Dev/Ops', 'g11'), (11, 2, NULL, 11, 2, 'Dev/Ops', 'g11');");
  BKRunResult run = Run({"firefox", "--profile", m_home.Dir() + "/ff", "--name", "D"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("places.sqlite is damaged: "), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(m_home.BookMark() + "/D"));
}

}  // namespace
