#pragma once
// What a survey run tells its front end: the progress dialog in the window, a
// progress line on the terminal, a recorder in tests.

#include <string>

class BKProgress {
 public:
  virtual ~BKProgress() = default;

  // Creates and shows the feedback (the dialog disables the main window).
  virtual bool Show() = 0;
  // Removes it again (the main window is enabled again).
  virtual void Destroy() = 0;
  // Processes waiting input first (where a cancel arrives), then moves the bar;
  // returns the previous position.
  virtual int SetProgress(int nPos) = 0;
  virtual void SetStatusLine(const std::string& text) = 0;
  virtual bool IsCancelled() const = 0;

  // The URL of the item being probed; set by the run, read by the notifications.
  std::string m_strStatusPrefix;
  // Items handled so far and items in the whole tree; set by the run before
  // each SetProgress, for front ends that show counts (the terminal).
  int m_nDone = 0;
  int m_nTotal = 0;
};

// Percentage text of a bar position: (pos-lower)*100/(upper-lower), taken
// modulo 100 unless exactly 100, followed by "%".
std::string BKProgressPercentText(int nPos, int nLower = 0, int nUpper = 100);
