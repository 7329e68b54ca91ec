// The crash test's child: rewrites and creates the items of one folder in a
// write batch. VELDRIN_WRITE_FAULT ends it at a chosen step of the write path.
// Usage: veldrin_crash_writer FOLDER ROUND

#include <cstdlib>
#include <string>

#include "store/file_update.h"
#include "support/crash_writer/crash_content.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string dir = argv[1];
  const int round = std::atoi(argv[2]);
  BKWriteBatch batch(kBKCrashBatch);
  BKUpdateOptions options;
  options.m_bCreate = true;
  for (int i = 0; i < kBKCrashItems; ++i) {
    BKFileError error;
    BKUpdateStatus status = BKUpdateFile(
        dir + "/item" + std::to_string(i) + ".url",
        [round, i](bool, std::string& bytes) {
          bytes = BKCrashContent(round, i);
          return BKEditAnswer::write;
        },
        options, error, &batch);
    if (status != BKUpdateStatus::written) return 1;
  }
  return batch.Finish() ? 0 : 1;
}
