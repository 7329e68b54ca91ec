/*
 * Feeds an import's byte and link counts into the progress line, and tells on stderr how the
 * import fell short. The importer calls the hook, which updates the shared progress object and
 * answers whether to go on.
 */
#include "cli/import_progress.h"

#include <string>

namespace {

// Rounds up, so a started KiB counts: 1 and 1024 bytes give 1, 1025 give 2.
int KiB(uint64_t bytes) { return static_cast<int>((bytes + 1023) / 1024); }

}  // namespace

BKTerminalImportProgress::BKTerminalImportProgress(FILE* out) : m_line(m_progress, out) {
  m_progress.m_strStatusPrefix = "KiB";
  m_line.Show();
}

// The returned function keeps pointers to this object and to counts, so both must outlive the
// import.
BKImportProgressFn BKTerminalImportProgress::Hook(const BKImportCounts* counts) {
  return [this, counts](uint64_t done, uint64_t total) {
    m_progress.m_nDone = KiB(done);
    m_progress.m_nTotal = KiB(total);
    if (counts) {
      // The line shows what follows the first line end of a status text.
      m_progress.SetStatusLine("\n" + std::to_string(counts->m_nItems + counts->m_nKept) +
                               " links, " + std::to_string(counts->m_nFolders) + " folders");
    }
    // An empty source counts as finished, which also avoids dividing by zero.
    m_progress.SetProgress(total > 0 ? static_cast<int>(done * 100 / total) : 100);
    return !m_progress.IsCancelled();
  };
}

void BKPrintImportFailures(const BKImportCounts& counts, const char* of) {
  if (counts.m_nTooLarge > 0) std::fprintf(stderr, "veldrin: %s\n", BKTooLargeText(counts).c_str());
  // m_nFailed includes the links that were too large: 5 failed with 2 too large leaves 3 to tell
  // here.
  const int other = counts.m_nFailed - counts.m_nTooLarge;
  if (other > 0) {
    std::fprintf(stderr, "veldrin: %d folder%s or link%s%s could not be written\n", other,
                 other == 1 ? "" : "s", other == 1 ? "" : "s", of);
  }
}

bool BKNoLinkImported(const BKImportCounts& counts, const std::string& source) {
  // A link that was kept or failed was still found, so any of the three counts rules the message
  // out.
  if (counts.m_nItems > 0 || counts.m_nKept > 0 || counts.m_nFailed > 0) return false;
  std::fprintf(stderr, "veldrin: no link was found in %s; nothing was imported\n", source.c_str());
  return true;
}
