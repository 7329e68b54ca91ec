// libFuzzer target for the bookmark file reader: any file must import without
// a crash and without touching anything outside the destination folder.
// Built with the other targets (see fuzz/CMakeLists.txt); a run of its own:
//   build-fuzz/fuzz/netscape_importer_fuzz -max_len=4096 corpus/netscape
//
// Each input costs little besides the reader: it is read from memory (a
// memfd), and the import writes into one scratch collection made once, on
// tmpfs where there is one, so that its syncs cost nothing; only the
// destination is emptied between inputs.

#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "app/message.h"
#include "app/paths.h"
#include "import/bookmark_reader.h"
#include "import/netscape_importer.h"
#include "store/doc.h"
#include "store/text_file.h"

namespace fs = std::filesystem;

namespace {

std::string ScratchParent() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path().string();
}

// Every path below dir outside the destination (never entered: it is the
// import's to fill).
std::set<std::string> Outside(const std::string& dir) {
  std::set<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (rel == "Data/BookMark/Dest") {
      it.disable_recursion_pending();
      continue;
    }
    paths.insert(rel);
  }
  return paths;
}

struct FuzzHome {
  std::string m_strDir;
  std::string m_strDest;
  BKPaths m_paths;
  std::set<std::string> m_outside;
  int m_nInput = -1;  // the input's bytes, in memory
  FuzzHome() {
    std::string tmpl = ScratchParent() + "/veldrin-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    m_strDir = tmpl;
    setenv("XDG_CONFIG_HOME", (m_strDir + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_strDir + "/share").c_str(), 1);
    if (!m_paths.Build(m_strDir) || !m_paths.CreateDirs()) abort();
    BKSetMessageHandler([](const std::string&, BKIcon, BKButtons) { return BKAnswer::ok; });
    m_strDest = m_strDir + "/Data/BookMark/Dest";
    fs::create_directories(m_strDest);
    m_outside = Outside(m_strDir);
    m_nInput = memfd_create("veldrin-fuzz-input", MFD_CLOEXEC);
    if (m_nInput < 0) abort();
  }
  ~FuzzHome() {
    close(m_nInput);
    std::error_code ec;
    fs::remove_all(m_strDir, ec);
  }
  std::string InputPath() const { return "/proc/self/fd/" + std::to_string(m_nInput); }
  void SetInput(const std::string& bytes) const {
    if (ftruncate(m_nInput, 0) != 0 || lseek(m_nInput, 0, SEEK_SET) != 0 ||
        !BKWriteAll(m_nInput, bytes) || lseek(m_nInput, 0, SEEK_SET) != 0) {
      abort();
    }
  }
  // Empties the destination: only what the import made goes.
  void ClearDestination() const {
    for (const auto& entry : fs::directory_iterator(m_strDest)) fs::remove_all(entry.path());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzHome home;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::string line = bytes;
  if (BKNetscapeImporter::ClassifyBookmarkLine(line) == BKNetscapeImporter::LineKind::Heading) {
    BKNetscapeImporter::ReadHeadingTitle(line);
  }
  std::string url, title;
  BKNetscapeImporter::ReadLink(bytes, url, title);

  home.SetInput(bytes);
  CBKDoc doc(home.m_paths.m_szDataDir);
  BKNetscapeImporter importer("BookMark\\Dest", doc);
  importer.Import(home.InputPath());

  if (Outside(home.m_strDir) != home.m_outside) abort();
  home.ClearDestination();
  return 0;
}
