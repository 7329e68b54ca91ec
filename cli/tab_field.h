#pragma once
// Text the terminal commands print: a name, URL or comment as it is stored
// may hold control characters that a terminal would act on (an escape
// sequence in a title from a browser's store).

#include <cstdio>
#include <string>
#include <string_view>

// Text for a terminal: C0 controls and DEL as "\x1B", C1 controls (U+0080 to
// U+009F) as "\u009B", never raw.
inline std::string BKTerminalText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  char hex[8];
  for (size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else if (c == 0xC2 && i + 1 < value.size() &&
               static_cast<unsigned char>(value[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(value[i + 1]) <= 0x9F) {
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned char>(value[++i]));
      out += hex;
    } else {
      out += value[i];
    }
  }
  return out;
}

// One field of a tab-separated line: tabs and line breaks would split it and
// become blanks; other control characters are escaped as BKTerminalText does.
inline std::string BKTabField(std::string value) {
  for (char& c : value) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return BKTerminalText(value);
}
