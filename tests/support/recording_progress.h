#pragma once
// A progress model that records what the run sets: positions and status lines;
// a test can ask for a cancel when a given status prefix shows up (that is,
// during its probe).

#include <string>
#include <vector>

#include "survey/progress.h"

class BKRecordingProgress : public BKProgress, private BKProgressObserver {
 public:
  BKRecordingProgress() { AddObserver(*this); }
  ~BKRecordingProgress() override { RemoveObserver(*this); }

  std::vector<int> m_vecPositions;
  std::vector<std::string> m_vecStatusLines;
  std::string m_strCancelAtPrefix;

 private:
  void OnProgressChanged(const BKProgress& progress) override {
    m_vecPositions.push_back(progress.GetProgress());
  }
  void OnStatusLineChanged(const BKProgress& progress) override {
    m_vecStatusLines.push_back(progress.GetStatusLine());
    if (!m_strCancelAtPrefix.empty() && m_strStatusPrefix == m_strCancelAtPrefix) Cancel();
  }
};
