#include "store/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// glibc's "SJIS" turns 0x5C into a yen sign; "CP932" keeps the backslash that
// paths and URLs need.
constexpr const char* kCP932 = "CP932";

class Iconv {
 public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (Ok()) iconv_close(m_cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

  // Converts as much as possible; returns the errno that stopped it (0 at the end).
  int Convert(const char*& in, size_t& inLeft, std::string& out) {
    char buf[1024];
    while (inLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t rc = iconv(m_cd, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
      int err = rc == static_cast<size_t>(-1) ? errno : 0;
      out.append(buf, dst - buf);
      if (err == E2BIG) continue;
      if (err != 0) return err;
    }
    return 0;
  }

 private:
  iconv_t m_cd;
};

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  unsigned char c = s[i];
  if (c < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  unsigned char c1 = s[i + 1];
  if (c1 < lo || c1 > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    unsigned char ck = s[i + k];
    if (ck < 0x80 || ck > 0xBF) return 0;
  }
  return len;
}

// CP932 → UTF-8; a byte that cannot be converted (EILSEQ, or a lead byte cut
// off at the end) is replaced by `invalid`, or kept when that is null, and the
// conversion goes on after it.
bool HasNonAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::string ConvertCP932(std::string_view bytes, const std::string_view* invalid) {
  // ASCII is the same in both; most items are nothing else.
  if (!HasNonAscii(bytes)) return std::string(bytes);
  std::string out;
  Iconv cd("UTF-8", kCP932);
  if (!cd.Ok()) return invalid ? BKSanitizeUTF8(bytes) : std::string(bytes);  // no converter
  out.reserve(bytes.size() * 3 / 2);
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    int err = cd.Convert(in, inLeft, out);
    if (err == 0) break;
    if (invalid)
      out += *invalid;
    else
      out += *in;
    ++in;
    --inLeft;
    cd.Reset();
  }
  return out;
}

}  // namespace

BKFileEncoding BKDetectFileEncoding(std::string_view bytes) {
  if (bytes.substr(0, BK_UTF8_BOM.size()) == BK_UTF8_BOM) return BKFileEncoding::utf8;
  return HasNonAscii(bytes) && BKIsValidUTF8(bytes) ? BKFileEncoding::utf8 : BKFileEncoding::cp932;
}

std::string BKDecodeCP932(std::string_view bytes) { return ConvertCP932(bytes, &kReplacement); }

std::string BKRecodeCP932AsUTF8(std::string_view bytes) { return ConvertCP932(bytes, nullptr); }

bool BKEncodeCP932(std::string_view utf8, std::string& out) {
  out.clear();
  // glibc drops the tag characters U+E0000–U+E007F instead of refusing them,
  // which would lose them silently.
  if (utf8.find("\xF3\xA0\x80") != std::string_view::npos ||
      utf8.find("\xF3\xA0\x81") != std::string_view::npos) {
    return false;
  }
  if (!HasNonAscii(utf8)) {
    out.assign(utf8);
    return true;
  }
  Iconv cd(kCP932, "UTF-8");
  if (!cd.Ok()) return false;
  const char* in = utf8.data();
  size_t inLeft = utf8.size();
  // EILSEQ: a character CP932 cannot hold; EINVAL: a cut-off UTF-8 sequence.
  // CP932 has no shift state, so nothing needs flushing at the end.
  return cd.Convert(in, inLeft, out) == 0;
}

bool BKIsValidUTF8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t len = Utf8SequenceLength(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string BKSanitizeUTF8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t len = Utf8SequenceLength(bytes, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string BKTruncateUTF8(std::string_view utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return std::string(utf8);
  size_t cut = maxBytes;
  // Step back over continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return std::string(utf8.substr(0, cut));
}
