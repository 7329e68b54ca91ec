#include "survey/page_charset.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "store/ascii_case.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string_view Trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string lower(s);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return lower;
}

// The name iconv knows for a charset label, as browsers read the label: the
// Shift_JIS family is CP932 (plain SJIS turns backslash into yen), Latin-1 is
// windows-1252, GB2312 is GBK.
std::string IconvName(std::string_view label) {
  const std::string name = Lower(Trim(label));
  if (name.empty()) return {};
  if (name == "shift_jis" || name == "shift-jis" || name == "sjis" || name == "x-sjis" ||
      name == "ms_kanji" || name == "windows-31j" || name == "cp932") {
    return "CP932";
  }
  if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii" ||
      name == "iso8859-1") {
    return "WINDOWS-1252";
  }
  if (name == "gb2312" || name == "x-gbk" || name == "gbk") return "GBK";
  if (name == "utf8" || name == "unicode-1-1-utf-8") return "UTF-8";
  return name;
}

bool Known(const std::string& charset) {
  if (charset.empty()) return false;
  GIConv cd = g_iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<GIConv>(-1)) return false;
  g_iconv_close(cd);
  return true;
}

bool IsUtf8(std::string_view body) {
  return g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr);
}

// Converts with iconv; a byte that cannot be read becomes U+FFFD and
// decoding goes on after it. With strict, the first such byte fails it.
std::optional<std::string> Convert(std::string_view body, const std::string& charset, bool strict) {
  if (charset == "UTF-8") {
    if (IsUtf8(body)) return std::string(body);
    if (strict) return std::nullopt;
    char* valid = g_utf8_make_valid(body.data(), static_cast<gssize>(body.size()));
    std::string text(valid);
    g_free(valid);
    return text;
  }
  GIConv cd = g_iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<GIConv>(-1)) return std::nullopt;
  std::string out;
  out.reserve(body.size() + body.size() / 2);
  char buffer[8192];
  auto* in = const_cast<gchar*>(body.data());
  gsize inLeft = body.size();
  bool failed = false;
  while (inLeft > 0 && !failed) {
    gchar* outPtr = buffer;
    gsize outLeft = sizeof(buffer);
    const gsize rc = g_iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (rc != static_cast<gsize>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut off at the end.
    if (strict) {
      failed = true;
    } else {
      out.append(kReplacement);
      ++in;
      --inLeft;
    }
  }
  g_iconv_close(cd);
  if (failed) return std::nullopt;
  return out;
}

}  // namespace

std::string BKMediaType(std::string_view contentType) {
  return Lower(Trim(contentType.substr(0, contentType.find(';'))));
}

std::string BKCharsetParameter(std::string_view contentType) {
  size_t pos = contentType.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = contentType.substr(pos + 1);
    const size_t end = rest.find(';');
    std::string_view param = Trim(rest.substr(0, end));
    const size_t eq = param.find('=');
    if (eq != std::string_view::npos && BKEqualsNoCase(Trim(param.substr(0, eq)), "charset")) {
      std::string_view value = Trim(param.substr(eq + 1));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return std::string(Trim(value));
    }
    pos = end == std::string_view::npos ? end : pos + 1 + end;
  }
  return {};
}

std::string BKDecodePageBody(std::string_view body, std::string_view contentType,
                             const std::function<std::string(std::string_view)>& metaCharset) {
  const std::string header = IconvName(BKCharsetParameter(contentType));
  if (Known(header)) return *Convert(body, header, false);

  if (body.substr(0, 3) == "\xEF\xBB\xBF") return *Convert(body.substr(3), "UTF-8", false);
  if (body.substr(0, 2) == "\xFF\xFE") return *Convert(body.substr(2), "UTF-16LE", false);
  if (body.substr(0, 2) == "\xFE\xFF") return *Convert(body.substr(2), "UTF-16BE", false);

  // Legacy-encoded text is almost never valid UTF-8 by chance, while pages
  // that are UTF-8 often still carry an old <meta>.
  if (IsUtf8(body)) return std::string(body);

  const std::string meta = IconvName(metaCharset ? metaCharset(body) : std::string());
  // A <meta> naming UTF-16 cannot be right for bytes that held it readable.
  if (Known(meta) && meta.rfind("utf-16", 0) != 0) return *Convert(body, meta, false);

  for (const char* guess : {"CP932", "EUC-JP"}) {
    if (std::optional<std::string> text = Convert(body, guess, true)) return *text;
  }
  return *Convert(body, "WINDOWS-1252", false);
}
