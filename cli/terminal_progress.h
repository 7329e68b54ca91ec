#pragma once
// Survey feedback on the terminal: one line that keeps being redrawn when
// standard error is a terminal, plain lines (one per surveyed item) when it is
// not. Ctrl+C (or SIGTERM, SIGHUP) cancels the run's progress model; a second
// one ends the program at once.

#include <cstdio>
#include <string>

#include "app/message.h"
#include "survey/progress.h"

class BKTerminalProgress : public BKProgressObserver {
 public:
  // Watches progress from construction on; the model outlives this.
  explicit BKTerminalProgress(BKProgress& progress, FILE* out = stderr);
  ~BKTerminalProgress() override;
  BKTerminalProgress(const BKTerminalProgress&) = delete;
  BKTerminalProgress& operator=(const BKTerminalProgress&) = delete;

  // Installs the handler of the stop signals, which cancel the model; Destroy
  // ends the line and puts the previous handlers back.
  bool Show();
  void Destroy();

 private:
  void OnProgressChanged(const BKProgress& progress) override;
  void OnStatusLineChanged(const BKProgress& progress) override;
  void Draw();

  BKProgress& m_progress;
  FILE* m_pOut;
  bool m_bTerminal;
  bool m_bShown = false;
  std::string m_strStatus;             // the notification text, without the prefix
  int m_nSurveyedPrinted = 0;          // surveyed items that have their plain line
  BKMessageHandler m_previousHandler;  // while shown, messages clear the line first
};

// Cuts a UTF-8 text to at most `columns` terminal columns (wide characters
// count two, half-width katakana one).
std::string BKFitColumns(const std::string& text, int columns);
