/*
 * Builds real directory trees in a temporary home and checks what the store lists and walks. The
 * first test covers how links, pipes and devices are classed next to plain files and directories.
 * The second follows names with a backslash through a listing, the folder walk, the file count and
 * a pass that reads and rewrites items, and then looks at the disk for writes that went astray.
 */
#include "store/folder_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/message.h"
#include "store/doc.h"
#include "support/message_recorder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

constexpr const char* kItem = "[InternetShortcut]\r\nURL=http://127.0.0.1:1/\r\n";

class FolderWalkTest : public ::testing::Test {
 protected:
  // Gives a real path with "/" for use with the file system; calls on m_doc take store paths with
  // "\" instead.
  std::string BM(const std::string& rel) const { return m_home.BookMark() + "/" + rel; }
  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(FolderWalkTest, ListingTellsFilesFromDirectoriesAndOtherKinds) {
  m_home.WriteFile("Data/BookMark/f.url", kItem);
  m_home.MakeDir("Data/BookMark/d.url");
  // A relative link target is resolved from the directory of the link, so this one reaches
  // BookMark/f.url.
  fs::create_symlink("f.url", BM("lf.url"));
  fs::create_directory_symlink("d.url", BM("ld"));
  fs::create_symlink("missing.url", BM("dangling.url"));
  // Opening a pipe for reading can block until a writer comes, and /dev/zero never ends, so
  // neither may pass for a regular file despite the .url name.
  ASSERT_EQ(mkfifo(BM("fifo.url").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", BM("zero.url"));

  std::vector<BKDirEntry> entries;
  ASSERT_EQ(BKListDir(m_home.BookMark(), entries), BKListResult::ok);
  struct Row {
    std::string name;
    bool directory, regular;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
  for (const BKDirEntry& e : entries) rows.push_back({e.m_strName, e.m_bDirectory, e.m_bRegular});
  // Links are classed by what they lead to: ld is a directory, lf.url a regular file, and the
  // dangling one neither. The order is by bytes, so f.url comes before fifo.url because "." sorts
  // before "i".
  const std::vector<Row> expected = {
      {"d.url", true, false},     {"dangling.url", false, false},
      {"f.url", false, true},     {"fifo.url", false, false},
      {"ld", true, false},        {"lf.url", false, true},
      {"zero.url", false, false},
  };
  // Stops the test on a difference, because the loop below uses one index for both vectors.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i] == expected[i])
        << rows[i].name << " " << rows[i].directory << " " << rows[i].regular;
  }
}

// The store's paths use "\" as the separator; a name holding one (from a
// Windows archive, say) would be read as a path, possibly one outside.
TEST_F(FolderWalkTest, NamesWithABackslashAreLeftOutOfListingsAndWalks) {
  m_home.MakeDir("Data/x");  // where "..\..\x\planted" would lead from BookMark\Sub
  m_home.WriteFile("Data/BookMark/Sub/..\\..\\x\\planted.url", kItem);
  m_home.WriteFile("Data/BookMark/Sub/ok.url", kItem);
  m_home.WriteFile("Data/BookMark/B\\C/inner.url", kItem);
  m_home.WriteFile("Data/BookMark/B/C/real.url", kItem);

  std::vector<BKDirEntry> entries;
  ASSERT_EQ(BKListDir(BM("Sub"), entries), BKListResult::ok);
  Strings names;
  for (const BKDirEntry& e : entries) names.push_back(e.m_strName);
  EXPECT_EQ(names, Strings{"ok.url"});

  // A folder named "B\C" used to stop every walk (its path led nowhere).
  Strings folders;
  ASSERT_TRUE(m_doc.GetAllFolders(folders));
  EXPECT_EQ(folders, (Strings{"BookMark", "BookMark\\B", "BookMark\\B\\C", "BookMark\\Sub"}));
  BKFolderInfo info;
  ASSERT_TRUE(m_doc.GetFolderInfo("BookMark", info));
  // Counts Sub/ok.url and B/C/real.url; planted.url and inner.url are left out.
  EXPECT_EQ(info.m_nFiles, 2);

  // A survey-like pass: read every folder's items and write each back.
  BKMessageRecorder recorder;
  for (const std::string& folder : folders) {
    BKItemList items;
    ASSERT_TRUE(m_doc.ReadFolderItems(folder, items)) << folder;
    for (BKItem& item : items) {
      item.m_strComment = "surveyed";
      EXPECT_TRUE(m_doc.WriteItem(folder + "\\" + item.m_strTitle, item));
    }
  }
  // The directory was made beforehand so that a write misled by the planted name could succeed and
  // would be seen here.
  EXPECT_TRUE(fs::is_empty(m_home.Dir() + "/Data/x"));
  EXPECT_TRUE(recorder.Texts().empty());
  // The store path BookMark\B\C has to mean the nested folders B and C. The file in the folder
  // literally named "B\C" therefore keeps its bytes, while the one in B/C gets the new comment.
  EXPECT_EQ(m_home.ReadFile("Data/BookMark/B\\C/inner.url"), kItem);
  EXPECT_NE(m_home.ReadFile("Data/BookMark/B/C/real.url").find("surveyed"), std::string::npos);
}

}  // namespace
