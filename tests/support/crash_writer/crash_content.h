#pragma once
// What the crash test's writer puts in item i in round r: long and short in
// turn, so a torn or mixed write shows.

#include <string>

inline std::string BKCrashContent(int round, int item) {
  return "[InternetShortcut]\r\nURL=http://h/" + std::to_string(item) +
         "\r\nROUND=" + std::to_string(round) + "\r\n" +
         std::string(static_cast<size_t>(round % 2 ? round % 50 : 250 - round % 50), 'x') + "\r\n";
}

constexpr int kBKCrashItems = 24;     // items 0..23 in one folder
constexpr int kBKCrashExisting = 16;  // the first 16 exist before the first round
constexpr int kBKCrashBatch = 8;      // writes per commit
