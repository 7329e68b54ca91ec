/*
 * Turns measured seconds into finished text cells and prints them as a Markdown table. Timed and
 * skipped rows fill the same struct, so the printing needs no special case for a row without a
 * measurement. All rounding happens while a row is built; the table only copies its strings.
 */
#include "bench/speed_table.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

double BKMedian(std::vector<double> values) {
  if (values.empty()) return 0;
  // Sorts the by-value copy, so the caller's runs keep their order.
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string BKSeconds(double seconds) {
  return seconds < 10 ? Format("%.3f s", seconds) : Format("%.2f s", seconds);
}

BKSpeedRow BKTimeRow(const std::string& work, const std::string& baseline, double baseSeconds,
                     double ourSeconds, double target, bool faster) {
  BKSpeedRow row;
  row.m_strWork = work;
  row.m_strBaseline = baseline;
  row.m_strBaselineValue = BKSeconds(baseSeconds);
  row.m_strOurs = BKSeconds(ourSeconds);
  const double ratio = ourSeconds / baseSeconds;
  row.m_strRatio = Format("%.2f×", ratio);
  // A ratio of 0.5 reads "0.50× (2.0× faster)".
  if (ratio < 1) row.m_strRatio += Format(" (%.1f× faster)", 1 / ratio);
  row.m_strTarget = BKTargetText(target, faster);
  // The verdict uses the unrounded ratio: 1.104 against a target of 1.1 shows as "1.10×" and is
  // still "no". With `faster`, a target of 4 needs a ratio of at most 0.25.
  if (target <= 0)
    row.m_strMet = "–";
  else if (faster)
    row.m_strMet = ratio * target <= 1 ? "yes" : "no";
  else
    row.m_strMet = ratio <= target ? "yes" : "no";
  return row;
}

std::string BKTargetText(double target, bool faster) {
  if (target <= 0) return "–";
  // %g drops trailing zeros, giving "≤ 2×" but "≤ 1.25×".
  return faster ? Format("≥ %g× faster", target) : Format("≤ %g×", target);
}

BKSpeedRow BKSkippedRow(const std::string& work, const std::string& baseline,
                        const std::string& target, const std::string& why) {
  BKSpeedRow row;
  row.m_strWork = work;
  row.m_strBaseline = baseline;
  row.m_strBaselineValue = row.m_strOurs = row.m_strRatio = "–";
  row.m_strTarget = target;
  row.m_strMet = "– (" + why + ")";
  return row;
}

void BKPrintTable(const std::vector<BKSpeedRow>& rows) {
  std::printf("| work | baseline | baseline's | ours | ours/baseline | target | met |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const BKSpeedRow& r : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", r.m_strWork.c_str(),
                r.m_strBaseline.c_str(), r.m_strBaselineValue.c_str(), r.m_strOurs.c_str(),
                r.m_strRatio.c_str(), r.m_strTarget.c_str(), r.m_strMet.c_str());
  }
}

std::string BKThousands(long long n) {
  std::string digits = std::to_string(n), text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains; i > 0 keeps 100000 from starting
    // with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}
