/*
 * Stores each new value first and then calls the observers in the order they were added, on the
 * caller's thread, so an observer reads the current state from the model it is handed.
 */
#include "survey/progress.h"

void BKProgress::AddObserver(BKProgressObserver& observer) { m_vecObservers.push_back(&observer); }

void BKProgress::RemoveObserver(BKProgressObserver& observer) {
  std::erase(m_vecObservers, &observer);
}

int BKProgress::SetProgress(int nPos) {
  const int nPrevious = m_nPos;
  m_nPos = nPos;
  for (BKProgressObserver* pObserver : m_vecObservers) pObserver->OnProgressChanged(*this);
  return nPrevious;
}

void BKProgress::SetStatusLine(const std::string& text) {
  m_strStatusLine = text;
  for (BKProgressObserver* pObserver : m_vecObservers) pObserver->OnStatusLineChanged(*this);
}

void BKProgress::NotifyWaiting() {
  for (BKProgressObserver* pObserver : m_vecObservers) pObserver->OnWaiting(*this);
}

std::string BKProgressPercentText(int nPos, int nLower, int nUpper) {
  if (nUpper <= nLower) return "0%";
  // Widened before multiplying so that a large position does not overflow; 30 in a range of 0 to
  // 40 gives 3000 / 40 = 75.
  long long percent = (static_cast<long long>(nPos) - nLower) * 100 / (nUpper - nLower);
  // Exactly 100 shows as such; anything beyond wraps (150 → 50%).
  if (percent != 100) percent %= 100;
  return std::to_string(percent) + "%";
}
