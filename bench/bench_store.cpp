// The folder store on a generated collection: one folder of 2,000 items, and a
// tree of 2,000 folders (40 at the top, 49 below each) with one item apiece.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "store/doc.h"
#include "support/temp_home.h"

namespace {

constexpr int kItems = 2000;
constexpr int kTop = 40;
constexpr int kBelow = 49;

// The COMMENT value is written as byte escapes, so the same bytes reach the file whatever the
// encoding of this source.
std::string ItemText(int n) {
  return "[InternetShortcut]\r\nURL=http://example.com/page" + std::to_string(n) +
         ".html\r\nLAST_UPDATE=2001/02/03 04:05:06\r\nCOMMENT=\x83\x81\x83\x82\r\n"
         "SEARCHED_STATUS=\r\nSEARCH_TAISYO=1\r\n";
}

// Writing the 2,000 files and constructing the document happen before the loop, so only reading
// the folder is timed.
void BM_ReadFolderItems(benchmark::State& state) {
  BKTempHome home;
  for (int i = 0; i < kItems; ++i) {
    home.WriteFile("Data/BookMark/Big/item" + std::to_string(i) + ".url", ItemText(i));
  }
  CBKDoc doc(home.DataDir());
  for (auto _ : state) {
    // A new list for each pass keeps the size check honest: items left from an earlier pass would
    // add to the count.
    BKItemList items;
    if (!doc.ReadFolderItems("BookMark\\Big", items) || items.size() != kItems) {
      state.SkipWithError("the folder did not read back");
      break;
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ReadFolderItems)->Unit(benchmark::kMillisecond);

// Writes the whole tree in its constructor. Both users declare it before their document, so the
// tree is destroyed after the document that reads it.
class FolderTree {
 public:
  FolderTree() {
    for (int t = 0; t < kTop; ++t) {
      const std::string top = "Data/BookMark/Top" + std::to_string(t);
      m_home.WriteFile(top + "/a.url", ItemText(t));
      for (int b = 0; b < kBelow; ++b) {
        m_home.WriteFile(top + "/Sub" + std::to_string(b) + "/a.url", ItemText(b));
      }
    }
  }
  // 40 * (1 + 49) = 2,000: each top folder counts itself and the 49 below it. Each of them holds
  // one a.url, so this is also the number of items.
  static constexpr int kFolders = kTop * (1 + kBelow);

  std::string DataDir() const { return m_home.DataDir(); }

 private:
  BKTempHome m_home;
};

void BM_GetAllFolders(benchmark::State& state) {
  FolderTree tree;
  CBKDoc doc(tree.DataDir());
  for (auto _ : state) {
    // With the root included, the walk has to return 2,001 entries; the rate below leaves the root
    // out.
    std::vector<std::string> folders;
    // The root comes first, then every folder below it.
    if (!doc.GetAllFolders(folders) || folders.size() != FolderTree::kFolders + 1) {
      state.SkipWithError("the walk did not find every folder");
      break;
    }
    benchmark::DoNotOptimize(folders);
  }
  state.SetItemsProcessed(state.iterations() * FolderTree::kFolders);
}
BENCHMARK(BM_GetAllFolders)->Unit(benchmark::kMillisecond);

// Unlike the walk above, the summary is expected not to count the root itself, hence 2,000 folders
// without the extra one. The file count must match it because no item lies directly in BookMark.
void BM_GetFolderInfo(benchmark::State& state) {
  FolderTree tree;
  CBKDoc doc(tree.DataDir());
  for (auto _ : state) {
    BKFolderInfo info;
    if (!doc.GetFolderInfo("BookMark", info) || info.m_nFolders != FolderTree::kFolders ||
        info.m_nFiles != FolderTree::kFolders) {
      state.SkipWithError("the summary did not count every folder and item");
      break;
    }
    benchmark::DoNotOptimize(info);
  }
  state.SetItemsProcessed(state.iterations() * FolderTree::kFolders);
}
BENCHMARK(BM_GetFolderInfo)->Unit(benchmark::kMillisecond);

}  // namespace
