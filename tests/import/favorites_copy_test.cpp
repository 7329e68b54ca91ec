#include "import/favorites_copy.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

class FavoritesCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home.WriteFile("fav/Favorites/a.url", "[InternetShortcut]\r\nURL=http://a/\r\n");
    m_home.WriteFile("fav/Favorites/ニュース/b.url", "[DEFAULT]\r\nBASEURL=x\r\n");
    m_home.WriteFile("fav/Favorites/desktop.ini", "\x82\xa0");
    m_home.MakeDir("Data/BookMark/IE");
  }
  std::string Src() const { return m_home.Dir() + "/fav/Favorites"; }
  std::string Dst() const { return m_home.BookMark() + "/IE"; }
  BKTempHome m_home;
};

TEST_F(FavoritesCopyTest, CopiesTheFolderWithItsNameAndEveryFile) {
  ASSERT_TRUE(BKFavoritesCopy::CopyFolder(Src() + "/", Dst()));
  for (const char* f : {"a.url", "ニュース/b.url", "desktop.ini"}) {
    EXPECT_EQ(m_home.ReadFile("Data/BookMark/IE/Favorites/" + std::string(f)),
              m_home.ReadFile("fav/Favorites/" + std::string(f)))
        << f;
  }
  // A second copy into the same place is refused, never merged.
  m_home.WriteFile("fav/Favorites/new.url", "x");
  EXPECT_FALSE(BKFavoritesCopy::CopyFolder(Src(), Dst()));
  EXPECT_FALSE(fs::exists(Dst() + "/Favorites/new.url"));
}

// No link lands in the collection: a file linked inside the source comes as
// that file; a link to a folder, outside the source or to nothing is counted.
TEST_F(FavoritesCopyTest, LinksComeAsTheirFilesOrAreSkippedAndCopiesIntoItselfRefused) {
  m_home.WriteFile("outside/o.url", "x");
  m_home.MakeDir("outside/dir");
  const struct {
    const char* link;
    std::string target;
  } skipped[] = {
      {"ニュース/up", ".."},  // a loop when followed
      {"out.url", m_home.Dir() + "/outside/o.url"},
      {"outdir", m_home.Dir() + "/outside/dir"},
      {"dangling.url", m_home.Dir() + "/none"},
  };
  for (const auto& row : skipped) fs::create_symlink(row.target, Src() + "/" + row.link);
  fs::create_symlink("ニュース/b.url", Src() + "/same.url");
  int count = -1;
  ASSERT_TRUE(BKFavoritesCopy::CopyFolder(Src(), Dst(), {}, &count));
  EXPECT_EQ(count, 4);
  for (const auto& row : skipped) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(Dst() + "/Favorites/" + row.link))) << row.link;
  }
  EXPECT_FALSE(fs::is_symlink(Dst() + "/Favorites/same.url"));
  EXPECT_EQ(m_home.ReadFile("Data/BookMark/IE/Favorites/same.url"), "[DEFAULT]\r\nBASEURL=x\r\n");
  for (const auto& row : skipped) fs::remove(Src() + "/" + row.link);

  // The source given as a link: its content is copied under the link's name.
  fs::create_directory_symlink(Src(), m_home.Dir() + "/fav/Linked");
  ASSERT_TRUE(BKFavoritesCopy::CopyFolder(m_home.Dir() + "/fav/Linked", Dst()));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(Dst() + "/Linked")));
  EXPECT_TRUE(fs::exists(Dst() + "/Linked/a.url"));

  EXPECT_FALSE(BKFavoritesCopy::CopyFolder(Src(), Src() + "/ニュース"));
  EXPECT_FALSE(fs::exists(Src() + "/ニュース/Favorites"));
  EXPECT_FALSE(BKFavoritesCopy::CopyFolder(m_home.Dir() + "/fav/none", Dst()));
  EXPECT_FALSE(BKFavoritesCopy::CopyFolder(Src(), Dst() + "/none"));
}

TEST_F(FavoritesCopyTest, ProgressCountsEachFileAndAStopKeepsWhatWasCopied) {
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  auto record = [&calls](uint64_t done, uint64_t total) {
    calls.emplace_back(done, total);
    return true;
  };
  ASSERT_TRUE(BKFavoritesCopy::CopyFolder(Src(), Dst(), record));
  // a.url, ニュース, ニュース/b.url and desktop.ini
  const std::vector<std::pair<uint64_t, uint64_t>> expected = {
      {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
  EXPECT_EQ(calls, expected);

  m_home.MakeDir("Data/BookMark/IE2");
  int copied = 0;
  EXPECT_FALSE(BKFavoritesCopy::CopyFolder(Src(), m_home.BookMark() + "/IE2",
                                           [&copied](uint64_t done, uint64_t) {
                                             copied = static_cast<int>(done);
                                             return done < 1;
                                           }));
  EXPECT_EQ(copied, 1);
  int present = 0;
  for ([[maybe_unused]] const auto& entry :
       fs::recursive_directory_iterator(m_home.BookMark() + "/IE2/Favorites"))
    ++present;
  EXPECT_EQ(present, 1);
}

// The stop check is asked for each entry of the walk and before each entry is
// copied: wherever it stops, what was copied stays, and the link count tells
// how many ".url" files that is.
TEST_F(FavoritesCopyTest, AStopCheckEndsTheWalkOrTheCopyWithWhatWasCopiedCounted) {
  m_home.WriteFile("fav/Favorites/ニュース/C.URL", "[InternetShortcut]\r\nURL=http://c/\r\n");
  constexpr int kEntries = 5;  // a.url, ニュース, ニュース/b.url, ニュース/C.URL, desktop.ini
  for (int at = 1; at <= 2 * kEntries + 1; ++at) {
    const std::string into = m_home.BookMark() + "/S" + std::to_string(at);
    fs::create_directory(into);
    int asked = 0, links = -1, skipped = -1, reports = 0;
    const bool copied = BKFavoritesCopy::CopyFolder(
        Src(), into, [&reports](uint64_t, uint64_t) { return ++reports > 0; }, &skipped,
        [&asked, at] { return ++asked == at; }, &links);
    // Asked once per entry walked, then once per entry copied; never again after a stop.
    EXPECT_EQ(asked, std::min(at, 2 * kEntries)) << at;
    EXPECT_EQ(copied, at > 2 * kEntries) << at;
    int present = 0, urls = 0;
    for (const auto& entry : fs::recursive_directory_iterator(into + "/Favorites")) {
      ++present;
      urls += entry.path().extension() == ".url" || entry.path().extension() == ".URL";
    }
    // Stopped in the walk: nothing copied, no report made.
    EXPECT_EQ(present, std::max(0, std::min(at, 2 * kEntries + 1) - kEntries - 1)) << at;
    EXPECT_EQ(reports, at <= kEntries ? 0 : present + 1) << at;
    EXPECT_EQ(links, urls) << at;
    EXPECT_EQ(skipped, 0) << at;
  }
}

// Whatever cannot be a bookmark or cannot be read is left out and counted; the
// rest is copied.
TEST_F(FavoritesCopyTest, FifosAndUnreadableEntriesAreLeftOutAndCounted) {
  ASSERT_EQ(mkfifo((Src() + "/pipe.url").c_str(), 0600), 0);
  int expected = 1;
  const bool root = geteuid() == 0;  // root reads everything: only a user meets these
  if (!root) {
    m_home.WriteFile("fav/Favorites/secret.url", "[InternetShortcut]\r\nURL=http://s/\r\n");
    m_home.WriteFile("fav/Favorites/closed/inner.url", "x");
    fs::permissions(Src() + "/secret.url", fs::perms::none);
    fs::permissions(Src() + "/closed", fs::perms::none);
    expected += 2;
  }
  int skipped = -1, links = -1;
  const bool copied = BKFavoritesCopy::CopyFolder(Src(), Dst(), {}, &skipped, {}, &links);
  if (!root) {
    fs::permissions(Src() + "/secret.url", fs::perms::owner_all);
    fs::permissions(Src() + "/closed", fs::perms::owner_all);
  }
  ASSERT_TRUE(copied);
  EXPECT_EQ(skipped, expected);
  EXPECT_EQ(links, 2);  // a.url and ニュース/b.url; desktop.ini is no link
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dst() + "/Favorites/pipe.url")));
  EXPECT_FALSE(fs::exists(Dst() + "/Favorites/secret.url"));
  EXPECT_FALSE(fs::exists(Dst() + "/Favorites/closed"));
  EXPECT_TRUE(fs::exists(Dst() + "/Favorites/ニュース/b.url"));
}

TEST(FavoritesLocate, WinePrefixFavoritesOfTheUserFirst) {
  BKTempHome home;
  BKScopedEnv prefix("WINEPREFIX", home.Dir() + "/wine");
  BKScopedEnv user("USER", "hana");
  EXPECT_EQ(BKFavoritesCopy::LocateFavorites(), "");
  home.MakeDir("wine/drive_c/users/Public");
  home.MakeDir("wine/drive_c/users/other/Favorites");
  EXPECT_EQ(BKFavoritesCopy::LocateFavorites(), home.Dir() + "/wine/drive_c/users/other/Favorites");
  home.MakeDir("wine/drive_c/users/hana/Favorites");
  EXPECT_EQ(BKFavoritesCopy::LocateFavorites(), home.Dir() + "/wine/drive_c/users/hana/Favorites");
}

}  // namespace
