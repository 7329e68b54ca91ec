// libFuzzer target for the bookmark file reader: any file must import without
// a crash and without touching anything outside the destination folder.
// Built with the other targets (see fuzz/CMakeLists.txt); a run of its own:
//   build-fuzz/fuzz/netscape_importer_fuzz -max_len=4096 corpus/netscape

#include <stdint.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/message.h"
#include "app/paths.h"
#include "import/netscape_importer.h"
#include "store/doc.h"

namespace fs = std::filesystem;

namespace {

struct FuzzHome {
  std::string m_strDir;
  BKPaths m_paths;
  FuzzHome() {
    std::string tmpl = (fs::temp_directory_path() / "veldrin-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) abort();
    m_strDir = tmpl;
    setenv("XDG_CONFIG_HOME", (m_strDir + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_strDir + "/share").c_str(), 1);
    if (!m_paths.Build(m_strDir) || !m_paths.CreateDirs()) abort();
    BKSetMessageHandler([](const std::string&, BKIcon, BKButtons) { return BKAnswer::ok; });
  }
};

// Every path below the program directory that is not inside the destination.
size_t CountOutside(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    if (rel.rfind("Data/BookMark/Dest/", 0) != 0) ++n;
  }
  return n;
}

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

  const std::string dest = home.m_strDir + "/Data/BookMark/Dest";
  fs::remove_all(dest);
  fs::create_directories(dest);
  const std::string file = home.m_strDir + "/input.html";
  std::ofstream(file, std::ios::binary) << bytes;
  const size_t before = CountOutside(home.m_strDir);

  CBKDoc doc(home.m_paths.m_szDataDir);
  BKNetscapeImporter importer("BookMark\\Dest", doc);
  importer.Import(file);

  if (CountOutside(home.m_strDir) != before) abort();
  return 0;
}
