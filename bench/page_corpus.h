#pragma once
// The page-text benchmark's corpus: real HTML pages written by others, taken
// from the documentation this machine has installed (/usr/share/doc and the
// API references beside it), spread over as many packages as there are.

#include <string>
#include <vector>

struct BKCorpusPage {
  std::string m_strPath;
  std::string m_strGroup;  // the package (folder) it came from
  std::string m_strHtml;
};

// The folders searched when none are given.
std::vector<std::string> BKDefaultCorpusRoots();

// Up to count pages of 2 KB to 2 MB under roots, taken in turn from each
// package's folder (evenly spaced within it), in a fixed order, so that one
// machine gives the same corpus every run.
std::vector<BKCorpusPage> BKCollectCorpus(const std::vector<std::string>& roots, size_t count);
