// libFuzzer target for the time texts: a server's Last-Modified and the stored
// form. No input may crash or misbehave; a server time the stored form can
// hold comes back unchanged through its text; a stored text made by the
// program reads back as itself.
// Built by fuzz/CMakeLists.txt with clang; by hand, from the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. fuzz/time_texts_fuzz.cpp store/datetime.cpp -o /tmp/time_texts_fuzz
//   /tmp/time_texts_fuzz -max_len=300 /tmp/corpus

#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <string_view>

#include "store/datetime.h"

namespace {

void CheckServerTime(std::string_view text) {
  BKDateTime t;
  if (!ParseServerTime(text, t)) return;
  if (t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 ||
      t.wMinute > 59 || t.wSecond > 59) {
    abort();
  }
  if (!BKIsStorableTime(t)) return;
  std::string stored;
  BKDateTime back;
  if (!FormatStoredTime(t, stored) || !ParseStoredTime(stored, back) || !(back == t)) abort();
}

void CheckStoredTime(std::string_view text) {
  BKDateTime t;
  if (!ParseStoredTime(text, t)) return;
  std::string once, twice;
  FormatStoredTime(t, once);
  IsAtOrAfter(t, BKNow());
  // A four-digit year is the form the program writes: it must read back as itself.
  if (once.size() != 19) return;
  BKDateTime again;
  if (!ParseStoredTime(once, again) || !FormatStoredTime(again, twice) || twice != once) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckServerTime(text);
  CheckStoredTime(text);
  return 0;
}
