#pragma once
// A BKProgress for tests: records positions and status lines; a test can ask
// for a cancel when a given status prefix shows up (that is, during its probe).

#include <string>
#include <vector>

#include "survey/progress.h"

class BKRecordingProgress : public BKProgress {
 public:
  bool Show() override {
    ++m_nShown;
    return true;
  }
  void Destroy() override { ++m_nDestroyed; }
  int SetProgress(int nPos) override {
    int previous = m_vecPositions.empty() ? 0 : m_vecPositions.back();
    m_vecPositions.push_back(nPos);
    return previous;
  }
  void SetStatusLine(const std::string& text) override {
    m_vecStatusLines.push_back(text);
    if (!m_strCancelAtPrefix.empty() && m_strStatusPrefix == m_strCancelAtPrefix) m_bCancelled = true;
  }
  bool IsCancelled() const override { return m_bCancelled; }

  std::vector<int> m_vecPositions;
  std::vector<std::string> m_vecStatusLines;
  std::string m_strCancelAtPrefix;
  bool m_bCancelled = false;
  int m_nShown = 0;
  int m_nDestroyed = 0;
};
