// Reading a browser's bookmark export of about 5 MB: 100 folders of 215 links,
// UTF-8 with Japanese titles, as today's browsers write it.

#include <benchmark/benchmark.h>

#include <string>

#include "import/netscape_importer.h"
#include "store/doc.h"
#include "support/temp_home.h"

namespace {

// 100 folders of 215 links make 21,500 links. The item rate reported at the end uses the same
// constants, so it follows a change here.
constexpr int kFolders = 100;
constexpr int kLinksPerFolder = 215;

std::string BookmarkFile() {
  std::string html =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
  for (int f = 0; f < kFolders; ++f) {
    html += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">フォルダ " +
            std::to_string(f) + "</H3>\n    <DL><p>\n";
    for (int l = 0; l < kLinksPerFolder; ++l) {
      // Folder 3, link 7 gives "3-7", which goes into both address and title, so no two links in
      // the file are alike.
      const std::string n = std::to_string(f) + "-" + std::to_string(l);
      html += "        <DT><A HREF=\"http://www.example.com/section/" + n +
              "/index.html?from=bookmarks\" ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\" "
              "ICON_URI=\"http://www.example.com/favicon.ico\">ページの題名 " +
              n + " ニュースと話題</A>\n";
    }
    html += "    </DL><p>\n";
  }
  return html + "</DL>\n";
}

// The export is generated and written once before the loop, so neither step is part of the
// measured time.
void BM_NetscapeImport(benchmark::State& state) {
  BKTempHome home;
  const std::string html = BookmarkFile();
  home.WriteFile("bookmarks.html", html);
  const std::string path = home.Dir() + "/bookmarks.html";
  CBKDoc doc(home.DataDir());
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass gets a destination of its own (Import0, Import1 and so on), so it never imports on
    // top of an earlier pass. Creating that folder and the importer happens while the timer is
    // paused.
    const std::string destination = "BookMark\\Import" + std::to_string(run++);
    doc.CreateFolder(destination, false);
    BKNetscapeImporter importer(destination, doc);
    state.ResumeTiming();
    if (!importer.Import(path)) {
      state.SkipWithError("the import failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
  // Counts links only; the 100 folders are left out of the rate.
  state.SetItemsProcessed(state.iterations() * kFolders * kLinksPerFolder);
  state.counters["file_MB"] = static_cast<double>(html.size()) / 1e6;
}
// Fixes one timed pass per run instead of letting the library choose the number.
BENCHMARK(BM_NetscapeImport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
