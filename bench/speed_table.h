#pragma once
// The speed program's table: one row per piece of work, the baseline's and
// our measurement, their ratio, the target and whether it is met.

#include <string>
#include <vector>

// The median of the runs' values (the mean of the middle two for an even count).
double BKMedian(std::vector<double> values);

struct BKSpeedRow {
  std::string m_strWork, m_strBaseline;
  std::string m_strBaselineValue, m_strOurs, m_strRatio, m_strTarget;
  std::string m_strMet;  // "yes", "no" or "–" (nothing to meet, or not measured)
};

// Rows whose target is a ratio ours/baseline; `faster` states it as "N× faster"
// (ratio at most 1/N), else as "≤ N×".
BKSpeedRow BKTimeRow(const std::string& work, const std::string& baseline, double baseSeconds,
                     double ourSeconds, double target, bool faster);
// The target column of such a row ("–" for a target of 0: nothing to meet).
std::string BKTargetText(double target, bool faster);
// A row that could not be measured: the reason stands in the value columns.
BKSpeedRow BKSkippedRow(const std::string& work, const std::string& baseline,
                        const std::string& target, const std::string& why);

std::string BKSeconds(double seconds);
// 12345 → "12,345"
std::string BKThousands(long long n);

// The table, in Markdown, ready to quote.
void BKPrintTable(const std::vector<BKSpeedRow>& rows);
