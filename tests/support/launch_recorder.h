#pragma once
// Swaps a browser or mail launcher for a recorder while it lives, so window
// tests see what would have been opened and nothing is started.

#include <string>
#include <vector>

#include "gui/widgets/launch.h"

class BKLaunchRecorder {
 public:
  BKLaunchRecorder(BKLaunchFn& launcher, bool bResult) : m_launcher(launcher) {
    m_previous = launcher;
    launcher = [this, bResult](const std::string& target, std::string& reason) {
      if (!bResult) reason = "recorded failure";
      m_targets.push_back(target);
      return bResult;
    };
  }
  ~BKLaunchRecorder() { m_launcher = m_previous; }
  BKLaunchRecorder(const BKLaunchRecorder&) = delete;
  BKLaunchRecorder& operator=(const BKLaunchRecorder&) = delete;

  std::vector<std::string> m_targets;

 private:
  BKLaunchFn& m_launcher;
  BKLaunchFn m_previous;
};
