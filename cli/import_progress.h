#pragma once
// An import's progress on the terminal, shown as the survey shows its own: one
// redrawn line (percent, KiB read of all, links and folders made) when standard
// error is a terminal, nothing more otherwise. Ctrl+C (or SIGTERM, SIGHUP)
// stops the import after the block in hand; a second one ends the program.

#include <cstdio>
#include <functional>
#include <string>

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
  // The importer's stop check: a stop signal has come (lock-free, asked per line).
  std::function<bool()> StopCheck() const {
    return [this] { return m_progress.IsCancelled(); };
  }

 private:
  BKProgress m_progress;
  BKTerminalProgress m_line;
};

// Tells on stderr what an import could not write: the links refused as too
// large with their reason, then the other folders and links ("of" after
// "links": where they come from).
void BKPrintImportFailures(const BKImportCounts& counts, const char* of = "");

// True, with a message on stderr, when an import found no link at all: that
// is no success (file names the source in the message).
bool BKNoLinkImported(const BKImportCounts& counts, const std::string& source);

// As a shell reports a command ended by Ctrl+C.
constexpr int kBKExitCancelled = 130;
