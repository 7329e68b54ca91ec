#pragma once
// Runs one program to its end and times it from the outside: wall time from
// spawn to exit and the peak resident memory the kernel reports for it.

#include <string>
#include <utility>
#include <vector>

struct BKRun {
  bool m_bStarted = false;
  int m_nExit = -1;          // exit status; -1 when killed by a signal
  double m_dSeconds = 0;     // wall time
  double m_dCpuSeconds = 0;  // user and system time
  long m_nPeakKb = 0;        // peak resident set
  std::string m_strOutput;   // standard output, when kept
  std::string m_strErrors;   // the end of standard error, always kept
  bool Ok() const { return m_bStarted && m_nExit == 0; }
};

struct BKRunRequest {
  std::vector<std::string> m_vecArgs;  // the program first (searched in PATH)
  // Extra environment, "NAME=value"; proxies are always dropped, so every
  // connection goes straight to the loopback server.
  std::vector<std::string> m_vecEnv;
  std::string m_strScratch;  // where output goes while the program runs
  bool m_bKeepOutput = false;
};

BKRun BKRunProgram(const BKRunRequest& request);

// Whether a program of that name is in PATH.
bool BKHaveProgram(const std::string& name);
