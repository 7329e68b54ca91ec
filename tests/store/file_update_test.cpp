#include "store/file_update.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include "store/creation_time.h"
#include "store/folder_walk.h"
#include "store/text_file.h"
#include "support/scratch_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes content (whatever was there), or creates the file when create is set.
BKUpdateStatus Put(const std::string& path, const std::string& content, BKFileError& error,
                   BKWriteBatch* batch = nullptr, bool create = false) {
  BKUpdateOptions options;
  options.m_bCreate = create;
  return BKUpdateFile(
      path,
      [content](bool, std::string& bytes) {
        bytes = content;
        return BKEditAnswer::write;
      },
      options, error, batch);
}

struct stat StatOf(const std::string& path, bool follow = true) {
  struct stat st {};
  EXPECT_EQ(follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st), 0) << path;
  return st;
}

bool HasTemp(const std::set<std::string>& names) {
  for (const std::string& name : names) {
    if (BKIsTempFileName(name)) return true;
  }
  return false;
}

// Each kind of target is rewritten once on its own and once in a batch.
TEST(FileUpdateTest, RewriteKeepsWhatTheTargetIs) {
  struct Case {
    const char* what;
    std::function<std::string(const BKScratchDir&)> setUp;  // gives the path to write
    std::function<void(const BKScratchDir&, const std::string&)> check;
  };
  const Case cases[] = {
      {"symbolic link: stays a link, its target changes",
       [](const BKScratchDir& d) {
         mkdir(d.Path("real").c_str(), 0755);
         BKWriteTestFile(d.Path("real/t.url"), "old");
         symlink("real/t.url", d.Path("link.url").c_str());
         return d.Path("link.url");
       },
       [](const BKScratchDir& d, const std::string&) {
         EXPECT_TRUE(S_ISLNK(StatOf(d.Path("link.url"), false).st_mode));
         EXPECT_EQ(BKReadTestFile(d.Path("real/t.url")), "new");
         EXPECT_FALSE(HasTemp(d.Names("real")));
       }},
      {"hard links: the other name keeps the old content, as a backup made with cp -al",
       [](const BKScratchDir& d) {
         BKWriteTestFile(d.Path("a.url"), "old, longer than the new");
         link(d.Path("a.url").c_str(), d.Path("b.url").c_str());
         return d.Path("a.url");
       },
       [](const BKScratchDir& d, const std::string&) {
         EXPECT_EQ(BKReadTestFile(d.Path("b.url")), "old, longer than the new");
         EXPECT_NE(StatOf(d.Path("a.url")).st_ino, StatOf(d.Path("b.url")).st_ino);
       }},
      {"owner, group and mode kept",
       [](const BKScratchDir& d) {
         BKWriteTestFile(d.Path("o.url"), "old");
         chmod(d.Path("o.url").c_str(), 0640);
         if (geteuid() == 0) {
           EXPECT_EQ(chown(d.Path("o.url").c_str(), 1234, 5678), 0);
         }
         return d.Path("o.url");
       },
       [](const BKScratchDir& d, const std::string& path) {
         struct stat st = StatOf(path);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         if (geteuid() == 0) {
           EXPECT_EQ(st.st_uid, 1234u);
           EXPECT_EQ(st.st_gid, 5678u);
         }
         EXPECT_EQ(d.Names(), std::set<std::string>{"o.url"});
       }},
      {"name of 255 bytes",
       [](const BKScratchDir& d) {
         const std::string path = d.Path(std::string(251, 'n') + ".url");
         BKWriteTestFile(path, "old");
         return path;
       },
       [](const BKScratchDir& d, const std::string&) { EXPECT_EQ(d.Names().size(), 1u); }},
  };
  for (bool batched : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (batched ? " (batch)" : ""));
      BKScratchDir dir;
      const std::string path = c.setUp(dir);
      BKFileError error;
      {
        BKWriteBatch batch;
        EXPECT_EQ(Put(path, "new", error, batched ? &batch : nullptr), BKUpdateStatus::written);
        EXPECT_TRUE(batch.Finish());
      }
      EXPECT_EQ(BKReadTestFile(path), "new");
      c.check(dir, path);
    }
  }
}

TEST(FileUpdateTest, RefusedTargetsStayAsTheyWere) {
  BKScratchDir dir;
  BKWriteTestFile(dir.Path("ro.url"), "old");
  chmod(dir.Path("ro.url").c_str(), 0444);
  ASSERT_EQ(mkfifo(dir.Path("fifo.url").c_str(), 0644), 0);
  symlink("/dev/zero", dir.Path("zero.url").c_str());
  BKWriteTestFile(dir.Path("big.url"), std::string(kBKItemMaxBytes + 1, 'x'));
  mkdir(dir.Path("folder.url").c_str(), 0755);

  struct Case {
    const char* name;
    BKUpdateStatus status;
    BKFileCause cause;
  };
  const Case cases[] = {
      {"ro.url", BKUpdateStatus::openFailed, BKFileCause::accessDenied},
      {"fifo.url", BKUpdateStatus::openFailed, BKFileCause::accessDenied},
      {"zero.url", BKUpdateStatus::openFailed, BKFileCause::accessDenied},
      {"big.url", BKUpdateStatus::openFailed, BKFileCause::accessDenied},
      {"folder.url", BKUpdateStatus::openFailed, BKFileCause::accessDenied},
      {"gone/x.url", BKUpdateStatus::openFailed, BKFileCause::badPath},
      {"missing.url", BKUpdateStatus::missing, BKFileCause::fileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BKFileError error;
    EXPECT_EQ(Put(dir.Path(c.name), "new", error), c.status);
    EXPECT_EQ(error.m_cause, c.cause);
    EXPECT_EQ(error.m_strFileName, dir.Path(c.name));
  }
  EXPECT_EQ(BKReadTestFile(dir.Path("ro.url")), "old");
  EXPECT_EQ(StatOf(dir.Path("big.url")).st_size, kBKItemMaxBytes + 1);
  EXPECT_EQ(dir.Names(),
            (std::set<std::string>{"ro.url", "fifo.url", "zero.url", "big.url", "folder.url"}));
}

// A folder that takes no new files: the write is refused and the item stays
// whole (before, the item was emptied and written in place). Root may write in
// any folder, so as root the write runs in a child that has dropped to nobody.
TEST(FileUpdateTest, FolderWithoutNewFilesRefusesTheWrite) {
  BKScratchDir dir;
  const std::string sub = dir.Path("closed");
  mkdir(sub.c_str(), 0755);
  const std::string path = sub + "/x.url";
  BKWriteTestFile(path, "old");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  } else {
    chmod(sub.c_str(), 0555);
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    BKFileError error;
    BKUpdateStatus status = Put(path, "new", error);
    _exit(status == BKUpdateStatus::openFailed && error.m_cause == BKFileCause::accessDenied ? 0
                                                                                             : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  chmod(sub.c_str(), 0755);
  EXPECT_EQ(BKReadTestFile(path), "old");
  EXPECT_EQ(dir.Names("closed"), std::set<std::string>{"x.url"});
}

TEST(FileUpdateTest, EditDecidesAndSeesTheCurrentFile) {
  BKScratchDir dir;
  BKWriteTestFile(dir.Path("a.url"), "one\r\n");
  const ino_t before = StatOf(dir.Path("a.url")).st_ino;
  BKUpdateOptions create;
  create.m_bCreate = true;
  BKFileError error;

  std::string seen;
  auto keep = [&](bool exists, std::string& bytes) {
    seen = exists ? bytes : "(none)";
    return BKEditAnswer::keep;
  };
  EXPECT_EQ(BKUpdateFile(dir.Path("a.url"), keep, create, error), BKUpdateStatus::kept);
  EXPECT_EQ(seen, "one\r\n");
  EXPECT_EQ(StatOf(dir.Path("a.url")).st_ino, before);  // not even rewritten
  EXPECT_EQ(BKUpdateFile(dir.Path("new.url"), keep, create, error), BKUpdateStatus::kept);
  EXPECT_EQ(seen, "(none)");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a.url"});

  auto append = [](bool, std::string& bytes) {
    bytes += "two\r\n";
    return BKEditAnswer::write;
  };
  EXPECT_EQ(BKUpdateFile(dir.Path("a.url"), append, {}, error), BKUpdateStatus::written);
  EXPECT_EQ(BKReadTestFile(dir.Path("a.url")), "one\r\ntwo\r\n");
  EXPECT_EQ(BKUpdateFile(dir.Path("new.url"), append, create, error), BKUpdateStatus::written);
  EXPECT_EQ(BKReadTestFile(dir.Path("new.url")), "two\r\n");
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(StatOf(dir.Path("new.url")).st_mode & 0777, 0666u & ~mask);
}

TEST(FileUpdateTest, BatchPlacesItsWritesAtTheCommit) {
  BKScratchDir dir;
  BKWriteTestFile(dir.Path("a.url"), "a0");
  BKWriteTestFile(dir.Path("gone.url"), "g0");
  BKWriteTestFile(dir.Path("h.url"), "h0");
  link(dir.Path("h.url").c_str(), dir.Path("h2.url").c_str());
  BKFileError error;
  BKWriteBatch batch;

  EXPECT_EQ(Put(dir.Path("a.url"), "a1", error, &batch), BKUpdateStatus::written);
  EXPECT_EQ(Put(dir.Path("new.url"), "n1", error, &batch, true), BKUpdateStatus::written);
  EXPECT_EQ(Put(dir.Path("taken.url"), "ours", error, &batch, true), BKUpdateStatus::written);
  EXPECT_EQ(Put(dir.Path("gone.url"), "g1", error, &batch), BKUpdateStatus::written);
  EXPECT_EQ(Put(dir.Path("h.url"), "h1", error, &batch), BKUpdateStatus::written);
  EXPECT_EQ(BKReadTestFile(dir.Path("a.url")), "a0");  // not before the commit
  EXPECT_TRUE(batch.IsPending(dir.Path("new.url")));
  EXPECT_FALSE(batch.IsPending(dir.Path("other.url")));
  EXPECT_EQ(dir.Names().count("new.url"), 0u);
  // Meanwhile another program deletes one item and creates another.
  unlink(dir.Path("gone.url").c_str());
  BKWriteTestFile(dir.Path("taken.url"), "theirs");

  // Writing a pending file again commits first instead of waiting for our own lock.
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(Put(dir.Path("a.url"), "a2", error, &batch), BKUpdateStatus::written);
  EXPECT_EQ(Put(dir.Path("h2.url"), "h2", error, &batch), BKUpdateStatus::written);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kBKLockWaitMs / 2));
  EXPECT_EQ(BKReadTestFile(dir.Path("new.url")), "n1");

  EXPECT_FALSE(batch.Finish());
  EXPECT_EQ(BKReadTestFile(dir.Path("a.url")), "a2");
  EXPECT_EQ(BKReadTestFile(dir.Path("h.url")), "h1");
  EXPECT_EQ(BKReadTestFile(dir.Path("h2.url")), "h2");
  EXPECT_EQ(BKReadTestFile(dir.Path("taken.url")), "theirs");
  ASSERT_EQ(batch.Failures().size(), 1u);
  EXPECT_EQ(batch.Failures()[0].m_strFileName, dir.Path("taken.url"));
  EXPECT_EQ(batch.Failures()[0].m_cause, BKFileCause::accessDenied);
  EXPECT_EQ(batch.FailedPaths(), std::vector<std::string>{dir.Path("taken.url")});
  EXPECT_EQ(dir.Names(),
            (std::set<std::string>{"a.url", "new.url", "taken.url", "h.url", "h2.url"}));
}

// A batch's file is not locked while the batch waits, so another writer is
// never kept waiting; one that ignores the lock and rewrites the file in place
// meanwhile keeps its change, and ours is applied to what it wrote.
TEST(FileUpdateTest, BatchAppliesItsEditToWhatAnotherWriterPutThereMeanwhile) {
  BKScratchDir dir;
  const std::string path = dir.Path("t.url");
  BKWriteTestFile(path, "base");
  BKWriteBatch batch;
  BKFileError error;
  const BKFileEdit append = [](bool, std::string& bytes) {
    bytes += "+ours";
    return BKEditAnswer::write;
  };
  ASSERT_EQ(BKUpdateFile(path, append, BKUpdateOptions{}, error, &batch), BKUpdateStatus::written);

  BKLockedFile other;
  EXPECT_TRUE(other.Open(path, O_RDONLY, error)) << "locked while the batch waits";
  other.Close();
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(BKWriteAll(fd, "theirs"));
  close(fd);

  EXPECT_TRUE(batch.Finish());
  EXPECT_EQ(BKReadTestFile(path), "theirs+ours");
  // Removed meanwhile: it stays removed.
  ASSERT_EQ(BKUpdateFile(path, append, BKUpdateOptions{}, error, &batch), BKUpdateStatus::written);
  unlink(path.c_str());
  EXPECT_TRUE(batch.Finish());
  EXPECT_EQ(dir.Names().count("t.url"), 0u);
}

// The commit of a full batch runs on a thread of its own: the files appear
// without a Commit, and a write of a file whose commit is under way waits for
// it and sees its content.
TEST(FileUpdateTest, BatchCommitsByItselfWhenFull) {
  BKScratchDir dir;
  BKWriteBatch batch(3);
  BKFileError error;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Put(dir.Path(std::to_string(i) + ".url"), "x", error, &batch, true),
              BKUpdateStatus::written);
  }
  const std::set<std::string> all = {"0.url", "1.url", "2.url"};
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (dir.Names() != all && Clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(dir.Names(), all);

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Put(dir.Path(std::to_string(i) + ".url"), "y", error, &batch),
              BKUpdateStatus::written);
  }
  std::string seen;
  const BKFileEdit append = [&seen](bool, std::string& bytes) {
    seen = bytes;
    bytes += "z";
    return BKEditAnswer::write;
  };
  EXPECT_EQ(BKUpdateFile(dir.Path("1.url"), append, BKUpdateOptions{}, error, &batch),
            BKUpdateStatus::written);
  EXPECT_EQ(seen, "y");
  EXPECT_TRUE(batch.Finish());
  EXPECT_EQ(BKReadTestFile(dir.Path("1.url")), "yz");
}

size_t OpenDescriptors() {
  size_t n = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 0;
  while (readdir(dir)) ++n;
  closedir(dir);
  return n;
}

// The files a commit replaced are closed on other threads: the new content is
// free for another writer as soon as the commit returns, and once the batch
// has finished no descriptor of it is left open.
TEST(FileUpdateTest, BatchLeavesNothingLockedOrOpen) {
  BKScratchDir dir;
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) BKWriteTestFile(dir.Path(std::to_string(i) + ".url"), "old");
  const size_t before = OpenDescriptors();
  {
    BKWriteBatch batch(kFiles / 2);  // commits by itself halfway
    BKFileError error;
    for (int i = 0; i < kFiles; ++i) {
      ASSERT_EQ(Put(dir.Path(std::to_string(i) + ".url"), "new", error, &batch),
                BKUpdateStatus::written);
    }
    BKLockedFile other;
    BKLockRule noWait;
    EXPECT_TRUE(other.Open(dir.Path("0.url"), O_RDONLY, error, noWait)) << "still locked";
    other.Close();
    EXPECT_TRUE(batch.Finish());
    EXPECT_EQ(OpenDescriptors(), before);
  }
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(BKReadTestFile(dir.Path(std::to_string(i) + ".url")), "new");
  EXPECT_FALSE(HasTemp(dir.Names()));
}

// A temporary that a live writer holds is never taken for stale; one that
// nobody holds goes, by itself or with the first write in its folder. Only
// files with the mark the write path sets are ours: a user's file that merely
// has such a name stays.
TEST(FileUpdateTest, StaleTemporariesAreRemoved) {
  BKScratchDir dir;
  mkdir(dir.Path("f").c_str(), 0755);
  auto temp = [&](const char* name, bool marked) {
    const std::string path = dir.Path(std::string("f/") + name);
    BKWriteTestFile(path, "t");
    if (marked) {
      ASSERT_EQ(setxattr(path.c_str(), "user.veldrin.temp", "1", 1, 0), 0);
    }
  };
  temp(".vd~Stale1", true);
  temp(".vd~Live01", true);
  temp(".vd~abcdef", false);
  temp(".vd~short", true);
  temp("x.url", false);
  int live = open(dir.Path("f/.vd~Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);

  BKRemoveStaleTempFiles(dir.Path("f"));
  EXPECT_EQ(dir.Names("f"),
            (std::set<std::string>{".vd~Live01", ".vd~abcdef", ".vd~short", "x.url"}));
  close(live);

  temp(".vd~Stale2", true);
  BKFileError error;
  EXPECT_EQ(Put(dir.Path("f/x.url"), "new", error), BKUpdateStatus::written);
  EXPECT_EQ(dir.Names("f"), (std::set<std::string>{".vd~abcdef", ".vd~short", "x.url"}));
  // The item that took a temporary's place does not carry the mark on.
  char value[2];
  EXPECT_LT(getxattr(dir.Path("f/x.url").c_str(), "user.veldrin.temp", value, sizeof value), 0);

  EXPECT_TRUE(BKIsTempFileName(".vd~aZ09xy"));
  for (const char* name :
       {".vd~short", ".vd~toolong1", ".vd~abc.de", "a.vd~abcdef", ".vd~abcdef.url"})
    EXPECT_FALSE(BKIsTempFileName(name)) << name;
}

std::string CarriedText(const std::string& path) {
  char text[64];
  const ssize_t len = getxattr(path.c_str(), kBKCreatedAttr, text, sizeof text);
  return len < 0 ? std::string() : std::string(text, static_cast<size_t>(len));
}

// A rewrite puts a new file in place: the item's creation time must not move
// to the time of the rewrite, on its own or in a batch.
TEST(FileUpdateTest, RewriteKeepsTheFirstCreationTime) {
  BKScratchDir dir;
  BKFileError error;
  const std::string probe = dir.Path("probe");
  BKWriteTestFile(probe, "x");
  if (setxattr(probe.c_str(), kBKCreatedAttr, "1", 1, 0) != 0)
    GTEST_SKIP() << "no user extended attributes here";

  for (bool inBatch : {false, true}) {
    SCOPED_TRACE(inBatch ? "batch" : "single");
    auto rewrite = [&](const std::string& path) {
      BKWriteBatch batch;
      EXPECT_EQ(Put(path, "new", error, inBatch ? &batch : nullptr), BKUpdateStatus::written);
      EXPECT_TRUE(batch.Finish());
    };
    time_t created = 0;

    // Carried from an earlier rewrite: kept as it is, through two more.
    const std::string carried = dir.Path(inBatch ? "c2.url" : "c1.url");
    BKWriteTestFile(carried, "old");
    ASSERT_EQ(setxattr(carried.c_str(), kBKCreatedAttr, "946684800", 9, 0), 0);
    rewrite(carried);
    rewrite(carried);
    EXPECT_EQ(CarriedText(carried), "946684800");
    ASSERT_TRUE(BKCreationTime(carried, created));
    EXPECT_EQ(created, 946684800);

    // Never rewritten (an attribute that is no number counts for nothing): its
    // birth time, taken before the clock passes it, is what stays.
    const std::string born = dir.Path(inBatch ? "b2.url" : "b1.url");
    BKWriteTestFile(born, "old");
    ASSERT_EQ(setxattr(born.c_str(), kBKCreatedAttr, "12ab", 4, 0), 0);
    time_t birth = 0;
    ASSERT_TRUE(BKCreationTime(born, birth));
    while (time(nullptr) <= birth) usleep(10000);  // the clock, not another process
    rewrite(born);
    ASSERT_TRUE(BKCreationTime(born, created));
    EXPECT_EQ(created, birth);
    EXPECT_EQ(CarriedText(born), std::to_string(birth));

    // A new file's birth time is right: it carries nothing.
    const std::string fresh = dir.Path(inBatch ? "n2.url" : "n1.url");
    BKWriteBatch batch;
    EXPECT_EQ(Put(fresh, "new", error, inBatch ? &batch : nullptr, true), BKUpdateStatus::written);
    EXPECT_TRUE(batch.Finish());
    EXPECT_EQ(CarriedText(fresh), "");
  }
}

TEST(FileUpdateTest, ReplaceFileAtomicCreatesOrReplaces) {
  BKScratchDir dir;
  BKFileError error;
  bool openFailed = true;
  EXPECT_TRUE(BKReplaceFileAtomic(dir.Path("n.url"), "first", error, &openFailed));
  EXPECT_FALSE(openFailed);
  EXPECT_TRUE(BKReplaceFileAtomic(dir.Path("n.url"), "second", error, &openFailed));
  EXPECT_EQ(BKReadTestFile(dir.Path("n.url")), "second");
  EXPECT_FALSE(BKReplaceFileAtomic(dir.Path("no/n.url"), "x", error, &openFailed));
  EXPECT_TRUE(openFailed);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"n.url"});
}

}  // namespace
