/*
 * Gathers HTML pages from documentation folders on the machine and returns at most count of them
 * with their contents. A walk first sorts the paths into groups by package. Each group is then
 * reordered so that early picks are spread over its list, and pages are taken from the groups in
 * turn, so a large package cannot crowd out small ones.
 */
#include "bench/page_corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The comparison is case-sensitive: "a.HTML" is not taken.
bool IsHtmlName(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".html" || ext == ".htm" || ext == ".xhtml";
}

// The package a page belongs to: the first folder below its root, and for a
// root of several references (gtk-doc) that reference.
std::string GroupOf(const fs::path& root, const fs::path& path) {
  // Below the root /usr/share/doc, foo/html/a.html gives "doc/foo", while a page directly in the
  // root gives just "doc".
  const fs::path relative = path.lexically_relative(root);
  auto it = relative.begin();
  if (it == relative.end() || std::next(it) == relative.end()) return root.filename().string();
  return root.filename().string() + "/" + it->string();
}

}  // namespace

std::vector<std::string> BKDefaultCorpusRoots() {
  return {"/usr/share/doc", "/usr/share/gtk-doc/html", "/usr/share/devhelp/books"};
}

std::vector<BKCorpusPage> BKCollectCorpus(const std::vector<std::string>& roots, size_t count) {
  std::map<std::string, std::vector<fs::path>> groups;
  std::set<fs::path> seen;  // the same page through a symbolic link counts once
  for (const std::string& rootText : roots) {
    const fs::path root(rootText);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    fs::recursive_directory_iterator it(root,
                                        fs::directory_options::follow_directory_symlink |
                                            fs::directory_options::skip_permission_denied,
                                        ec);
    // A successful increment clears ec, so an error on one file skips that file only; an error in
    // the increment itself ends the walk of this root.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& path = it->path();
      if (!IsHtmlName(path) || !it->is_regular_file(ec)) continue;
      const auto size = it->file_size(ec);
      if (ec || size < 2 * 1024 || size > 2 * 1024 * 1024) continue;
      const fs::path real = fs::canonical(path, ec);
      if (ec || !seen.insert(real).second) continue;
      groups[GroupOf(root, path)].push_back(path);
    }
  }
  // Evenly spaced within each group (a stride through its sorted list),
  // then one from each group in turn.
  std::vector<std::pair<std::string, std::vector<fs::path>>> spread;
  for (auto& [group, paths] : groups) {
    // Directory iteration has no defined order; sorting gives the stride a fixed list to work on.
    std::sort(paths.begin(), paths.end());
    const size_t n = paths.size();
    // A stride that shares no factor with n visits each index exactly once. For n = 10, 7 gives 0,
    // 7, 4, 1, 8, 5, 2, 9, 6, 3; for n = 14, 7 and 8 share factors, so 9 is used.
    size_t stride = 7;
    while (std::gcd(stride, n) != 1) ++stride;
    std::vector<fs::path> order;
    for (size_t step = 0; step < n; ++step) order.push_back(paths[(step * stride) % n]);
    spread.emplace_back(group, std::move(order));
  }
  std::vector<BKCorpusPage> pages;
  // Round r takes the r-th page of each group that still has one. With groups of 1 and 3 pages and
  // count 3, the result is A0, B0, B1.
  for (size_t round = 0; pages.size() < count; ++round) {
    bool any = false;
    for (const auto& [group, order] : spread) {
      if (round >= order.size() || pages.size() >= count) continue;
      any = true;
      std::ifstream in(order[round], std::ios::binary);
      std::ostringstream html;
      html << in.rdbuf();
      pages.push_back({order[round].string(), group, html.str()});
    }
    // A round that added nothing means all groups are used up; without this exit the loop would
    // never end when fewer than count pages exist.
    if (!any) break;
  }
  return pages;
}
