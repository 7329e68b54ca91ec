#include "import/browser_import.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "import/netscape_exporter.h"
#include "store/file_error.h"
#include "store/text_file.h"

namespace {

// An open file in memory, closed on the way out.
class MemoryFile {
 public:
  MemoryFile() : m_nFd(memfd_create("veldrin-bookmarks", MFD_CLOEXEC)) {}
  ~MemoryFile() {
    if (m_nFd >= 0) close(m_nFd);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool Write(const std::string& bytes) const { return m_nFd >= 0 && BKWriteAll(m_nFd, bytes); }
  // A path that opens the file afresh, for readers that take a path.
  std::string Path() const { return "/proc/self/fd/" + std::to_string(m_nFd); }

 private:
  int m_nFd;
};

}  // namespace

bool BKImportBookmarkTree(CBKDoc& doc, const std::string& destinationRel,
                          const BKBookmarkNode& root, BKImportCounts& counts,
                          const BKImportProgressFn& progress, bool* stopped,
                          std::function<bool()> stop) {
  // The importer reads a bookmark file: it gets one in memory, so nothing is
  // written outside the collection.
  MemoryFile file;
  if (!file.Write(BKNetscapeBookmarkText(root))) {
    BKFileError error;
    error.m_cause = BKCauseFromErrno(errno);
    error.m_strFileName = file.Path();
    BKShowOpenError(error);
    return false;
  }
  BKNetscapeImporter importer(destinationRel, doc);
  importer.SetProgress(progress);
  importer.SetStopCheck(std::move(stop));
  const bool read = importer.Import(file.Path());
  counts = importer.Counts();
  if (stopped) *stopped = importer.Stopped();
  return read;
}
