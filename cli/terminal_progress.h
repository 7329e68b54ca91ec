#pragma once
// Survey feedback on the terminal: one line that keeps being redrawn when
// standard error is a terminal, plain lines (one per surveyed item) when it is
// not. Ctrl+C (or SIGTERM, SIGHUP) asks for a cancel; a second one ends the
// program at once.

#include <cstdio>
#include <string>

#include "app/message.h"
#include "survey/progress.h"

class BKTerminalProgress : public BKProgress {
 public:
  explicit BKTerminalProgress(FILE* out = stderr);
  ~BKTerminalProgress() override;

  // Installs the handler of the stop signals; Destroy puts the previous ones back.
  bool Show() override;
  void Destroy() override;
  int SetProgress(int nPos) override;
  void SetStatusLine(const std::string& text) override;
  bool IsCancelled() const override;

 private:
  void Draw();

  FILE* m_pOut;
  bool m_bTerminal;
  bool m_bShown = false;
  int m_nPos = 0;
  std::string m_strStatus;       // the notification text, without the prefix
  int m_nStatusCalls = 0;        // notifications since the last plain line
  std::string m_strLastPrinted;  // prefix of the last plain line
  BKMessageHandler m_previousHandler;  // while shown, messages clear the line first
};

// Cuts a UTF-8 text to at most `columns` terminal columns (wide characters
// count two, half-width katakana one).
std::string BKFitColumns(const std::string& text, int columns);
