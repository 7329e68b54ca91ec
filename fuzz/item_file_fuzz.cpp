// libFuzzer target for the item file reader and writer. Every byte string is
// read; written back unchanged it gives the same bytes; a change reads back as
// the values that were set, and writing the same record again gives the same
// bytes the second time.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "store/encoding.h"
#include "store/item.h"
#include "store/item_file.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

// A value as a changed line holds it: valid UTF-8, line breaks as blanks.
std::string Written(const std::string& value) {
  std::string text = BKSanitizeUTF8(value);
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// A value read back as written: the same text, or one that CP932 writes with
// the same bytes (¬ comes back as ￢ from a CP932 file, as ¢ does as ￠).
bool Alike(const std::string& back, const std::string& written) {
  if (back == written) return true;
  std::string a, b;
  return BKEncodeCP932(back, a) && BKEncodeCP932(written, b) && a == b;
}

std::string TimeText(const BKDateTime& t) {
  std::string text;
  FormatStoredTime(t, text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t fields = in.ConsumeIntegral<uint8_t>();
  BKItem change;
  change.m_strURL = in.ConsumeRandomLengthString(64);
  change.m_strComment = in.ConsumeRandomLengthString(64);
  change.m_strSearchedStatus = in.ConsumeRandomLengthString(64);
  ParseStoredTime(in.ConsumeRandomLengthString(24), change.m_stLastUpdate);
  change.m_bSearchTaisyo = in.ConsumeBool() ? 1 : 0;
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  BKItemFile file = BKItemFile::Parse(bytes);
  Check(file.Bytes() == bytes);
  BKItem item;
  file.Read(item);
  Check(!file.Update(item));
  Check(file.Bytes() == bytes);

  BKItem wanted = item;
  if (fields & 1) wanted.m_strURL = change.m_strURL;
  if (fields & 2) wanted.m_strComment = change.m_strComment;
  if (fields & 4) wanted.m_strSearchedStatus = change.m_strSearchedStatus;
  if (fields & 8) wanted.m_stLastUpdate = change.m_stLastUpdate;
  if (fields & 16) wanted.m_bSearchTaisyo = change.m_bSearchTaisyo;
  const bool updated = file.Update(wanted);
  const std::string first = file.Bytes();

  BKItemFile reread = BKItemFile::Parse(first);
  BKItem back;
  Check(reread.Read(back) || !updated);
  if (fields & 1 && wanted.m_strURL != item.m_strURL)
    Check(Alike(back.m_strURL, Written(wanted.m_strURL)));
  if (fields & 2 && wanted.m_strComment != item.m_strComment)
    Check(Alike(back.m_strComment, Written(wanted.m_strComment)));
  if (fields & 4 && wanted.m_strSearchedStatus != item.m_strSearchedStatus)
    Check(Alike(back.m_strSearchedStatus, Written(wanted.m_strSearchedStatus)));
  Check(TimeText(back.m_stLastUpdate) == TimeText(wanted.m_stLastUpdate));
  Check(back.m_bSearchTaisyo == wanted.m_bSearchTaisyo);

  reread.Update(wanted);
  Check(reread.Bytes() == first);
  return 0;
}
