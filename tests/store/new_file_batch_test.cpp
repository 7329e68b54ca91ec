// New files made in a batch: invisible until the commit, then whole; a name
// someone else took meanwhile is never replaced.

#include "store/new_file_batch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "store/file_update.h"
#include "support/scratch_dir.h"

namespace {

TEST(NewFileBatchTest, FilesAppearAtTheCommitAndNeverReplaceOthers) {
  BKScratchDir dir;
  BKNewFileBatch batch(100);
  BKFileError error;
  ASSERT_TRUE(batch.Add(dir.Path("a.url"), "A", error));
  ASSERT_TRUE(batch.Add(dir.Path("b.url"), "B", error));
  // Nothing has a name before the commit, no temporary either.
  EXPECT_TRUE(dir.Names().empty());

  BKWriteTestFile(dir.Path("b.url"), "theirs");  // another program was quicker
  EXPECT_FALSE(batch.Finish());
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"a.url", "b.url"}));
  EXPECT_EQ(BKReadTestFile(dir.Path("a.url")), "A");
  EXPECT_EQ(BKReadTestFile(dir.Path("b.url")), "theirs");
  ASSERT_EQ(batch.Failures().size(), 1u);
  EXPECT_EQ(batch.Failures()[0].m_strFileName, dir.Path("b.url"));
  EXPECT_EQ(batch.Failures()[0].m_cause, BKFileCause::accessDenied);
  EXPECT_EQ(batch.Settled(), 1u);  // a: b failed, and nothing after it counts
}

// Past maxPending a batch commits on a thread of its own while the next files
// are written; every file ends up in place.
TEST(NewFileBatchTest, CommitsByItselfAndTellsAFolderThatTakesNoFiles) {
  BKScratchDir dir;
  BKNewFileBatch batch(2);
  BKFileError error;
  bool openFailed = false;
  std::set<std::string> names;
  for (int i = 0; i < 7; ++i) {
    const std::string name = std::to_string(i) + ".url";
    ASSERT_TRUE(batch.Add(dir.Path(name), name, error, &openFailed));
    names.insert(name);
  }
  // Settled only once a later sync has passed the names: the first commit's
  // files, at most the second's, never the one still pending.
  EXPECT_LE(batch.Settled(), 4u);

  BKWriteTestFile(dir.Path("file"), "");
  names.insert("file");
  EXPECT_FALSE(batch.Add(dir.Path("file/x.url"), "x", error, &openFailed));
  EXPECT_TRUE(openFailed);
  EXPECT_EQ(error.m_strFileName, dir.Path("file/x.url"));
  EXPECT_TRUE(batch.Finish());    // the failed Add was never pending
  EXPECT_EQ(dir.Names(), names);  // no temporary left either
  EXPECT_EQ(BKReadTestFile(dir.Path("6.url")), "6.url");
  EXPECT_EQ(batch.Settled(), 7u);
}

}  // namespace
