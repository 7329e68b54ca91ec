// The start-up rows: what a terminal command costs before it does anything,
// as CPU time (user and system) summed over many starts. An earlier veldrin
// given with --reference is the baseline to hold it to (≤ 1.1×). Without one,
// a bare process start: veldrin costs about 1.4× that, and what would make it
// grow, the window's libraries, about 4× (the window program's start-up), so
// the target there is ≤ 2×.

#include <string>
#include <vector>

#include "bench/speed_rows.h"
#include "bench/speed_scratch.h"

void BKSpeedBench::StartupRows() {
  const int starts = Scaled(40, 10);
  const std::string& reference = m_settings.m_strReference;
  const std::string baselineText = reference.empty() ? "bare start of a program with libcurl"
                                                     : "the same command of the reference veldrin";
  const double target = reference.empty() ? 2 : 1.1;
  const std::string home = Dir("startup-home");
  if (!BKSpeedMakeHome(home)) {
    m_vecRows.push_back(BKSkippedRow("start-up", baselineText, BKTargetText(target, false),
                                     "no collection written"));
    return;
  }
  // Every start must succeed; the CPU time of all of them is the measurement.
  auto cpu = [&](const std::string& what, const BKRunRequest& request, double& seconds) {
    seconds = 0;
    for (int i = 0; i < starts; ++i) {
      BKRun r;
      if (!Run(what, request, r)) return false;
      seconds += r.m_dCpuSeconds;
    }
    return true;
  };
  for (const std::string command : {"--version", "folders"}) {
    const std::string work =
        "start-up: " + std::to_string(starts) + " × veldrin " + command + ", CPU time";
    const BKRunRequest ours = Veldrin(home, {command});
    BKRunRequest base = Baseline({"start"});
    if (!reference.empty()) {
      base = ours;
      base.m_vecArgs.front() = reference;
    }
    TimedRow(
        work, baselineText, target, false,
        [&](double& s) {
          return cpu(reference.empty() ? "the bare start" : "the reference", base, s);
        },
        [&](double& s) { return cpu("veldrin " + command, ours, s); });
  }
  BKSpeedRemoveTree(home);
}
