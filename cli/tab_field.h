#pragma once
// Tab-separated output of the terminal commands.

#include <string>

// One field of a tab-separated line: tabs and line breaks would split it.
inline std::string BKTabField(std::string value) {
  for (char& c : value) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return value;
}
