#include "survey/progress.h"

std::string BKProgressPercentText(int nPos, int nLower, int nUpper) {
  if (nUpper <= nLower) return "0%";
  long long percent = (static_cast<long long>(nPos) - nLower) * 100 / (nUpper - nLower);
  // Exactly 100 shows as such; anything beyond wraps (150 → 50%).
  if (percent != 100) percent %= 100;
  return std::to_string(percent) + "%";
}
