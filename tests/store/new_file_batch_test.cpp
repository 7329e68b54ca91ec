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
}

TEST(NewFileBatchTest, CommitsByItselfAndTellsAFolderThatTakesNoFiles) {
  BKScratchDir dir;
  BKNewFileBatch batch(2);
  BKFileError error;
  bool openFailed = false;
  for (const char* name : {"1.url", "2.url", "3.url"})
    ASSERT_TRUE(batch.Add(dir.Path(name), name, error, &openFailed));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"1.url", "2.url"}));  // the first two committed

  BKWriteTestFile(dir.Path("file"), "");
  EXPECT_FALSE(batch.Add(dir.Path("file/4.url"), "4", error, &openFailed));
  EXPECT_TRUE(openFailed);
  EXPECT_EQ(error.m_strFileName, dir.Path("file/4.url"));
  EXPECT_TRUE(batch.Finish());  // the failed Add was never pending
  EXPECT_EQ(BKReadTestFile(dir.Path("3.url")), "3.url");
  for (const std::string& name : dir.Names()) EXPECT_FALSE(BKIsTempFileName(name)) << name;
}

}  // namespace
