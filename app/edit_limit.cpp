/*
 * Finds what an edit inserted by stripping the prefix and suffix the two texts share, then
 * shortens only that insertion to meet the byte limit.
 */
#include "app/edit_limit.h"

#include <algorithm>

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string BKLimitEdit(const std::string& before, const std::string& after, size_t nMaxBytes,
                        size_t* pInsertEnd) {
  const size_t nShorter = std::min(before.size(), after.size());
  size_t nPrefix = 0;
  while (nPrefix < nShorter && before[nPrefix] == after[nPrefix]) ++nPrefix;
  while (nPrefix > 0 && nPrefix < after.size() && IsContinuation(after[nPrefix])) --nPrefix;
  // The suffix stops where the prefix ends: from "aa" to "aaa" the prefix takes 2, the suffix 0,
  // and one "a" counts as inserted.
  size_t nSuffix = 0;
  while (nSuffix < nShorter - nPrefix &&
         before[before.size() - 1 - nSuffix] == after[after.size() - 1 - nSuffix])
    ++nSuffix;
  while (nSuffix > 0 && IsContinuation(after[after.size() - nSuffix])) --nSuffix;

  if (after.size() <= nMaxBytes) {
    if (pInsertEnd) *pInsertEnd = after.size() - nSuffix;
    return after;
  }
  const size_t nKeptAround = nPrefix + nSuffix;
  const std::string inserted = after.substr(nPrefix, after.size() - nKeptAround);
  // With 10 bytes allowed and 8 kept around, 2 remain; a three-byte character does not fit and is
  // dropped whole.
  size_t nRoom = nMaxBytes > nKeptAround ? nMaxBytes - nKeptAround : 0;
  nRoom = std::min(nRoom, inserted.size());
  while (nRoom > 0 && nRoom < inserted.size() && IsContinuation(inserted[nRoom])) --nRoom;

  std::string kept = after.substr(0, nPrefix) + inserted.substr(0, nRoom);
  if (pInsertEnd) *pInsertEnd = kept.size();
  kept += after.substr(after.size() - nSuffix);
  return kept;
}
