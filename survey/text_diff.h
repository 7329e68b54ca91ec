#pragma once
// What changed between two page texts, line by line: the lines taken out,
// the lines put in, and the unified diff's hunks. The common head and tail
// are set aside first (a page edit is mostly a few lines); the rest is an
// LCS, or, past a size where that would cost too much, taken out and put in
// whole.

#include <string>
#include <vector>

struct BKDiffHunk {
  int m_nOldStart = 0;  // 1-based; the line before when m_nOldCount is 0, as diff -u writes
  int m_nOldCount = 0;
  int m_nNewStart = 0;
  int m_nNewCount = 0;
  std::vector<std::string> m_vecLines;  // each starting with ' ', '-' or '+'
};

struct BKTextDiff {
  std::vector<std::string> m_vecRemoved;
  std::vector<std::string> m_vecAdded;
  std::vector<BKDiffHunk> m_vecHunks;  // with three lines of context
};

// Lines of text, without their "\n" (a last line without one counts too).
std::vector<std::string> BKSplitLines(const std::string& text);
BKTextDiff BKDiffTexts(const std::string& before, const std::string& after);
// "@@ -a,b +c,d @@", as diff -u heads a hunk.
std::string BKHunkHeader(const BKDiffHunk& hunk);
