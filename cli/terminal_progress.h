#pragma once
// Survey feedback on the terminal: one line that keeps being redrawn (at most
// every 100 ms) when standard error is a terminal, plain lines when it is not:
// the first surveyed item, then at most one a second, and the last one, so
// that a cron job's mail of a large survey stays a few lines. Ctrl+C (or SIGTERM, SIGHUP) cancels the run's progress model; a second
// one ends the program at once.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "app/message.h"
#include "survey/progress.h"

class BKTerminalProgress : public BKProgressObserver {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Watches progress from construction on; the model outlives this. clock is
  // for tests; the steady clock by default.
  explicit BKTerminalProgress(BKProgress& progress, FILE* out = stderr, Clock clock = {});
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
  void PrintPlain();
  // True (and the time taken) when interval has passed since the last output.
  bool Due(std::chrono::milliseconds interval);

  BKProgress& m_progress;
  FILE* m_pOut;
  bool m_bTerminal;
  bool m_bShown = false;
  std::string m_strStatus;  // the notification text, without the prefix
  Clock m_clock;
  std::chrono::steady_clock::time_point m_lastOutput{};
  bool m_bOutput = false;              // something was printed or drawn
  int m_nSurveyedPrinted = 0;          // surveyed items told by the last plain line
  int m_nSurveyedSeen = 0;             // surveyed items the model has told of
  BKMessageHandler m_previousHandler;  // while shown, messages clear the line first
};

// Cuts a UTF-8 text to at most `columns` terminal columns (wide characters
// count two, half-width katakana one).
std::string BKFitColumns(const std::string& text, int columns);
