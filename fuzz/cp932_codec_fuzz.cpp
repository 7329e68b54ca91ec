// libFuzzer target for the CP932/UTF-8 codec: decoding never fails and gives
// valid UTF-8, and whatever CP932 can hold keeps its CP932 bytes through a
// round trip, taken either as CP932 bytes or as UTF-8 text.

#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "store/encoding.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

// text → CP932 → text → CP932, where CP932 can hold the text. A few characters
// have two Unicode forms that CP932 writes alike (¢ and ￠, 〜 and ～, ¥ and \):
// the text may come back in the Windows form, but the bytes never change.
void CheckRoundTrip(const std::string& utf8) {
  std::string cp932, again;
  if (!BKEncodeCP932(utf8, cp932)) return;
  Check(BKEncodeCP932(BKDecodeCP932(cp932), again) && again == cp932);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::string decoded = BKDecodeCP932(bytes);
  Check(BKIsValidUTF8(decoded));
  CheckRoundTrip(decoded);
  // Recoding keeps the bytes CP932 cannot map; without such bytes it is decoding.
  const std::string recoded = BKRecodeCP932AsUTF8(bytes);
  if (decoded.find("\xEF\xBF\xBD") == std::string::npos) Check(recoded == decoded);

  const std::string text = BKSanitizeUTF8(bytes);
  Check(BKIsValidUTF8(text));
  Check(BKIsValidUTF8(bytes) == (text == bytes));
  CheckRoundTrip(text);

  const std::string cut = BKTruncateUTF8(text, size / 2);
  Check(BKIsValidUTF8(cut) && text.compare(0, cut.size(), cut) == 0);
  return 0;
}
