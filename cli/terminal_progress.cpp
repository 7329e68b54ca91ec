#include "cli/terminal_progress.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "cli/tab_field.h"

namespace {

volatile sig_atomic_t g_nInterrupts = 0;
// The model a stop signal cancels, while the handler is installed.
std::atomic<BKProgress*> g_pCancelTarget{nullptr};
static_assert(std::atomic<BKProgress*>::is_always_lock_free);
// A terminal closed (SIGHUP) or a service stopped (SIGTERM) ends the run the
// way Ctrl+C does: the items in hand are written and nothing half-done stays.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previousActions[std::size(kStopSignals)];

// Where plain (non-terminal) output goes, -1 on a terminal: there the redrawn
// line says it. A log or a mail of a cron job learns it at once.
volatile sig_atomic_t g_nPlainFd = -1;

void OnInterrupt(int signal) {
  if (g_nInterrupts > 0) {
    const char text[] = "\nveldrin: interrupted\n";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    _exit(128 + signal);
  }
  g_nInterrupts = 1;
  if (BKProgress* pProgress = g_pCancelTarget.load()) pProgress->Cancel();
  if (g_nPlainFd >= 0) {
    const char text[] =
        "veldrin: stopping after the item in hand (a second Ctrl+C stops at once)\n";
    (void)!write(g_nPlainFd, text, sizeof text - 1);
  }
}

int TerminalColumns(FILE* out) {
  winsize size{};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Columns of one code point: CJK and other wide forms take two.
int CodePointColumns(char32_t c) {
  if (c < 0x1100) return 1;
  if (c >= 0xFF61 && c <= 0xFFDC) return 1;  // half-width katakana and Hangul
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
      (c >= 0x20000 && c <= 0x3FFFD)) {
    return 2;
  }
  return 1;
}

// The line shows a full bar at most.
int Position(const BKProgress& progress) { return std::clamp(progress.GetProgress(), 0, 100); }

}  // namespace

std::string BKFitColumns(const std::string& text, int columns) {
  int used = 0;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + length > text.size()) length = text.size() - i;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    int width = c < 0x20 ? 0 : CodePointColumns(c);
    if (used + width > columns) break;
    used += width;
    i += length;
  }
  return text.substr(0, i);
}

BKTerminalProgress::BKTerminalProgress(BKProgress& progress, FILE* out, Clock clock)
    : m_progress(progress),
      m_pOut(out),
      m_bTerminal(isatty(fileno(out))),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
  m_progress.AddObserver(*this);
}

BKTerminalProgress::~BKTerminalProgress() {
  Destroy();
  m_progress.RemoveObserver(*this);
}

bool BKTerminalProgress::Show() {
  if (m_bShown) return true;
  g_nInterrupts = 0;
  // Written to the descriptor directly: flush what the stream holds first.
  std::fflush(m_pOut);
  g_nPlainFd = m_bTerminal ? -1 : fileno(m_pOut);
  g_pCancelTarget = &m_progress;
  // No SA_RESTART: a read at the password prompt returns, and libcurl waits on.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], nullptr, &g_previousActions[i]);
    // An ignored signal stays ignored (nohup, a background job).
    if (g_previousActions[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
  if (m_bTerminal) {
    // A message in the middle of the progress line would be garbled by the next redraw.
    auto clearFirst = [this](const std::string& text, BKIcon icon, BKButtons buttons) {
      std::fputs("\r\033[K", m_pOut);
      std::fflush(m_pOut);
      BKAnswer answer = m_previousHandler ? m_previousHandler(text, icon, buttons)
                                          : BKPrintMessage(text, icon, buttons);
      Draw();
      return answer;
    };
    m_previousHandler = BKSetMessageHandler(clearFirst);
  }
  m_bShown = true;
  return true;
}

void BKTerminalProgress::Destroy() {
  if (!m_bShown) return;
  // The last item surveyed has its line, however soon after the one before.
  if (!m_bTerminal && m_nSurveyedSeen > m_nSurveyedPrinted) PrintPlain();
  if (m_bTerminal) {
    Draw();
    std::fputc('\n', m_pOut);
    std::fflush(m_pOut);
    BKSetMessageHandler(std::move(m_previousHandler));
  }
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &g_previousActions[i], nullptr);
  }
  g_nPlainFd = -1;
  g_pCancelTarget = nullptr;
  m_bShown = false;
}

bool BKTerminalProgress::Due(std::chrono::milliseconds interval) {
  const auto now = m_clock();
  if (m_bOutput && now - m_lastOutput < interval) return false;
  m_bOutput = true;
  m_lastOutput = now;
  return true;
}

void BKTerminalProgress::OnProgressChanged(const BKProgress& progress) {
  if (m_bTerminal) {
    // Redrawn for every item, a large survey spends its time on the terminal.
    if (Due(std::chrono::milliseconds(100))) Draw();
    return;
  }
  // Items that were not probed print nothing, nor does the start.
  m_nSurveyedSeen = progress.m_nSurveyed;
  if (m_nSurveyedSeen > m_nSurveyedPrinted && Due(std::chrono::seconds(1))) PrintPlain();
}

void BKTerminalProgress::PrintPlain() {
  std::fprintf(m_pOut, "%s %d/%d %s\n", BKProgressPercentText(Position(m_progress)).c_str(),
               m_progress.m_nDone, m_progress.m_nTotal,
               BKTerminalText(m_progress.m_strLastDone).c_str());
  std::fflush(m_pOut);
  m_nSurveyedPrinted = m_nSurveyedSeen;
}

void BKTerminalProgress::OnStatusLineChanged(const BKProgress& progress) {
  const std::string& text = progress.GetStatusLine();
  size_t newline = text.find('\n');
  m_strStatus = newline == std::string::npos ? text : text.substr(newline + 1);
  if (m_bTerminal && m_bShown) Draw();
}

void BKTerminalProgress::Draw() {
  std::string line = BKProgressPercentText(Position(m_progress)) + " " +
                     std::to_string(m_progress.m_nDone) + "/" +
                     std::to_string(m_progress.m_nTotal) + " " + m_progress.m_strStatusPrefix;
  if (!m_strStatus.empty()) line += "  " + BKTerminalText(m_strStatus);
  if (m_progress.IsCancelled()) line = "(stopping after this item) " + line;
  std::fprintf(m_pOut, "\r\033[K%s", BKFitColumns(line, TerminalColumns(m_pOut) - 1).c_str());
  std::fflush(m_pOut);
}
