#pragma once
// An import's progress on the terminal, shown as the survey shows its own: one
// redrawn line (percent, KiB read of all, links and folders made) when standard
// error is a terminal, nothing more otherwise. Ctrl+C (or SIGTERM, SIGHUP)
// stops the import after the block in hand; a second one ends the program.

#include <cstdio>

#include "cli/terminal_progress.h"
#include "import/netscape_importer.h"
#include "survey/progress.h"

class BKTerminalImportProgress {
 public:
  // Shows the line from construction on; destruction ends it and gives the
  // stop signals back, ahead of the summary.
  explicit BKTerminalImportProgress(FILE* out = stderr);
  BKTerminalImportProgress(const BKTerminalImportProgress&) = delete;
  BKTerminalImportProgress& operator=(const BKTerminalImportProgress&) = delete;

  // The importer's hook; counts (may be null) is read at each call for the line.
  BKImportProgressFn Hook(const BKImportCounts* counts = nullptr);

 private:
  BKProgress m_progress;
  BKTerminalProgress m_line;
};

// As a shell reports a command ended by Ctrl+C.
constexpr int kBKExitCancelled = 130;
