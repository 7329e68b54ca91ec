#include "survey/text_diff.h"

#include <algorithm>
#include <cstdint>

namespace {

// Past this many cells the middle is not matched line by line: 4 million
// bytes of table, a few milliseconds.
constexpr size_t kMaxCells = size_t{4} * 1024 * 1024;
constexpr int kContext = 3;

enum class Op : char { same = ' ', removed = '-', added = '+' };

struct Edit {
  Op m_op;
  int m_nOld;  // index in before (same, removed)
  int m_nNew;  // index in after (same, added)
};

// The edits that turn a[lo..] into b[lo..] between the common head and tail.
void Middle(const std::vector<std::string>& a, const std::vector<std::string>& b, int lo, int aEnd,
            int bEnd, std::vector<Edit>& edits) {
  const int n = aEnd - lo;
  const int m = bEnd - lo;
  if (static_cast<size_t>(n + 1) * static_cast<size_t>(m + 1) > kMaxCells) {
    for (int i = 0; i < n; ++i) edits.push_back({Op::removed, lo + i, lo});
    for (int j = 0; j < m; ++j) edits.push_back({Op::added, lo + n, lo + j});
    return;
  }
  // len[i][j]: the LCS of a[i..] and b[j..], as 16-bit counts would overflow.
  std::vector<uint32_t> len(static_cast<size_t>(n + 1) * (m + 1), 0);
  auto at = [&](int i, int j) -> uint32_t& { return len[static_cast<size_t>(i) * (m + 1) + j]; };
  for (int i = n - 1; i >= 0; --i) {
    for (int j = m - 1; j >= 0; --j) {
      at(i, j) =
          a[lo + i] == b[lo + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  int i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[lo + i] == b[lo + j]) {
      edits.push_back({Op::same, lo + i++, lo + j++});
    } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
      // Taken out before put in, as diff -u writes a changed line.
      edits.push_back({Op::removed, lo + i++, lo + j});
    } else {
      edits.push_back({Op::added, lo + i, lo + j++});
    }
  }
}

std::vector<Edit> Edits(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const int na = static_cast<int>(a.size());
  const int nb = static_cast<int>(b.size());
  int head = 0;
  while (head < na && head < nb && a[head] == b[head]) ++head;
  int tail = 0;
  while (tail < na - head && tail < nb - head && a[na - 1 - tail] == b[nb - 1 - tail]) ++tail;
  std::vector<Edit> edits;
  for (int i = 0; i < head; ++i) edits.push_back({Op::same, i, i});
  Middle(a, b, head, na - tail, nb - tail, edits);
  for (int k = tail; k > 0; --k) edits.push_back({Op::same, na - k, nb - k});
  return edits;
}

}  // namespace

std::vector<std::string> BKSplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

BKTextDiff BKDiffTexts(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = BKSplitLines(before);
  const std::vector<std::string> b = BKSplitLines(after);
  const std::vector<Edit> edits = Edits(a, b);
  BKTextDiff diff;
  const int count = static_cast<int>(edits.size());
  int k = 0;
  while (k < count) {
    if (edits[k].m_op == Op::same) {
      ++k;
      continue;
    }
    // A hunk: context before, changes that lie within twice the context of
    // each other, context after.
    int first = std::max(0, k - kContext);
    int last = k;  // the last change in the hunk
    for (int s = k + 1; s < count && s <= last + 2 * kContext; ++s) {
      if (edits[s].m_op != Op::same) last = s;
    }
    const int end = std::min(count, last + kContext + 1);
    BKDiffHunk hunk;
    hunk.m_nOldStart = edits[first].m_nOld + 1;
    hunk.m_nNewStart = edits[first].m_nNew + 1;
    for (int s = first; s < end; ++s) {
      const Edit& e = edits[s];
      const std::string& line = e.m_op == Op::added ? b[e.m_nNew] : a[e.m_nOld];
      hunk.m_vecLines.push_back(static_cast<char>(e.m_op) + line);
      if (e.m_op != Op::added) ++hunk.m_nOldCount;
      if (e.m_op != Op::removed) ++hunk.m_nNewCount;
      if (e.m_op == Op::removed) diff.m_vecRemoved.push_back(line);
      if (e.m_op == Op::added) diff.m_vecAdded.push_back(line);
    }
    if (!hunk.m_nOldCount) --hunk.m_nOldStart;
    if (!hunk.m_nNewCount) --hunk.m_nNewStart;
    diff.m_vecHunks.push_back(std::move(hunk));
    k = end;
  }
  return diff;
}

std::string BKHunkHeader(const BKDiffHunk& hunk) {
  auto range = [](int start, int count) {
    return count == 1 ? std::to_string(start) : std::to_string(start) + "," + std::to_string(count);
  };
  return "@@ -" + range(hunk.m_nOldStart, hunk.m_nOldCount) + " +" +
         range(hunk.m_nNewStart, hunk.m_nNewCount) + " @@";
}
