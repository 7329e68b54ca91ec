/*
 * Decodes the character references in a piece of text in a single left-to-right pass. The text
 * between ampersands is copied through; after each '&' one of two readers tries to parse a
 * reference, numeric if a '#' follows, otherwise named. Both readers take the position just after
 * the '&' and return the length consumed, with 0 meaning that no reference stands there. A decoded
 * character is appended as UTF-8 and never scanned again, so "&amp;lt;" becomes "&lt;" and not
 * "<".
 */
#include "import/html_references.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct NamedReference {
  std::string_view name;
  char32_t ch;
};

// Sorted by name (byte order; names are case-sensitive). The markup characters,
// typographic punctuation and the Latin-1 names that old exports used.
constexpr NamedReference kNamed[] = {
    {"AElig", 0xC6},    {"Aacute", 0xC1},   {"Acirc", 0xC2},    {"Agrave", 0xC0},
    {"Aring", 0xC5},    {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Ccedil", 0xC7},
    {"Dagger", 0x2021}, {"ETH", 0xD0},      {"Eacute", 0xC9},   {"Ecirc", 0xCA},
    {"Egrave", 0xC8},   {"Euml", 0xCB},     {"Iacute", 0xCD},   {"Icirc", 0xCE},
    {"Igrave", 0xCC},   {"Iuml", 0xCF},     {"Ntilde", 0xD1},   {"Oacute", 0xD3},
    {"Ocirc", 0xD4},    {"Ograve", 0xD2},   {"Oslash", 0xD8},   {"Otilde", 0xD5},
    {"Ouml", 0xD6},     {"THORN", 0xDE},    {"Uacute", 0xDA},   {"Ucirc", 0xDB},
    {"Ugrave", 0xD9},   {"Uuml", 0xDC},     {"Yacute", 0xDD},   {"aacute", 0xE1},
    {"acirc", 0xE2},    {"acute", 0xB4},    {"aelig", 0xE6},    {"agrave", 0xE0},
    {"amp", 0x26},      {"apos", 0x27},     {"aring", 0xE5},    {"atilde", 0xE3},
    {"auml", 0xE4},     {"bdquo", 0x201E},  {"brvbar", 0xA6},   {"bull", 0x2022},
    {"ccedil", 0xE7},   {"cedil", 0xB8},    {"cent", 0xA2},     {"copy", 0xA9},
    {"curren", 0xA4},   {"dagger", 0x2020}, {"darr", 0x2193},   {"deg", 0xB0},
    {"divide", 0xF7},   {"eacute", 0xE9},   {"ecirc", 0xEA},    {"egrave", 0xE8},
    {"emsp", 0x2003},   {"ensp", 0x2002},   {"eth", 0xF0},      {"euml", 0xEB},
    {"euro", 0x20AC},   {"frac12", 0xBD},   {"frac14", 0xBC},   {"frac34", 0xBE},
    {"gt", 0x3E},       {"harr", 0x2194},   {"hearts", 0x2665}, {"hellip", 0x2026},
    {"iacute", 0xED},   {"icirc", 0xEE},    {"iexcl", 0xA1},    {"igrave", 0xEC},
    {"iquest", 0xBF},   {"iuml", 0xEF},     {"laquo", 0xAB},    {"larr", 0x2190},
    {"ldquo", 0x201C},  {"lsaquo", 0x2039}, {"lsquo", 0x2018},  {"lt", 0x3C},
    {"macr", 0xAF},     {"mdash", 0x2014},  {"micro", 0xB5},    {"middot", 0xB7},
    {"nbsp", 0xA0},     {"ndash", 0x2013},  {"not", 0xAC},      {"ntilde", 0xF1},
    {"oacute", 0xF3},   {"ocirc", 0xF4},    {"ograve", 0xF2},   {"ordf", 0xAA},
    {"ordm", 0xBA},     {"oslash", 0xF8},   {"otilde", 0xF5},   {"ouml", 0xF6},
    {"para", 0xB6},     {"permil", 0x2030}, {"plusmn", 0xB1},   {"pound", 0xA3},
    {"prime", 0x2032},  {"quot", 0x22},     {"raquo", 0xBB},    {"rarr", 0x2192},
    {"rdquo", 0x201D},  {"reg", 0xAE},      {"rsaquo", 0x203A}, {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"sect", 0xA7},     {"shy", 0xAD},      {"sup1", 0xB9},
    {"sup2", 0xB2},     {"sup3", 0xB3},     {"szlig", 0xDF},    {"thinsp", 0x2009},
    {"thorn", 0xFE},    {"times", 0xD7},    {"trade", 0x2122},  {"uacute", 0xFA},
    {"uarr", 0x2191},   {"ucirc", 0xFB},    {"ugrave", 0xF9},   {"uml", 0xA8},
    {"uuml", 0xFC},     {"yacute", 0xFD},   {"yen", 0xA5},      {"yuml", 0xFF},
};

// ReadNamed searches the table by halves, so an entry out of order could be missed; here it stops
// the build instead. Equal neighbours would pass this check.
static_assert(std::is_sorted(std::begin(kNamed), std::end(kNamed),
                             [](const NamedReference& a, const NamedReference& b) {
                               return a.name < b.name;
                             }));

// Length of the longest name in kNamed, such as "frac12". Raise it when adding a longer name, or
// ReadNamed will reject that name before looking it up.
constexpr size_t kLongestName = 6;

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Needs a character that IsDigit accepted. Setting bit 0x20 folds upper case to lower, so 'F'
// (0x46) becomes 'f' (0x66) and gives 15.
int DigitValue(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// A character a title or URL may take from a reference: no control character
// (a NUL or line break would cut or split what is written), no surrogate.
bool IsUsable(uint32_t ch) {
  // The second range is DEL and the C1 controls, so "&#150;" (0x96) stays as written.
  if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) return false;
  if (ch >= 0xD800 && ch <= 0xDFFF) return false;
  return ch <= 0x10FFFF;
}

// Expects a value of at most 0x10FFFF, which IsUsable or the table ensures. For example, 0x20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUTF8(std::string& out, uint32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// "#NNN;" or "#xHH;" at pos (just after the '&'); the length read, 0 when it is none.
size_t ReadNumeric(std::string_view text, size_t pos, uint32_t& ch) {
  size_t at = pos + 1;
  const bool hex = at < text.size() && (text[at] == 'x' || text[at] == 'X');
  if (hex) ++at;
  const size_t digits = at;
  uint32_t value = 0;
  for (; at < text.size() && IsDigit(text[at], hex); ++at) {
    value = value * (hex ? 16 : 10) + DigitValue(text[at]);
    // Checked after each digit: the value going into a step is at most 0x10FFFF, and sixteen times
    // that plus 15 still fits in 32 bits.
    if (value > 0x10FFFF) return 0;  // also keeps the sum from overflowing
  }
  // Without a digit, as in "#;" or "#x;", at has not moved past digits. The bounds test must come
  // before text[at] is read. ch is set only on success.
  if (at == digits || at >= text.size() || text[at] != ';' || !IsUsable(value)) return 0;
  ch = value;
  // Counts from the '#' through the ';': "#39;" gives 4.
  return at + 1 - pos;
}

size_t ReadNamed(std::string_view text, size_t pos, uint32_t& ch) {
  const size_t semicolon = text.find(';', pos);
  // The distance to the semicolon is the name's length, so a stray '&' in prose with a distant ';'
  // is dropped here without a lookup.
  if (semicolon == std::string_view::npos || semicolon - pos > kLongestName) return 0;
  const std::string_view name = text.substr(pos, semicolon - pos);
  auto it =
      std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                       [](const NamedReference& r, std::string_view n) { return r.name < n; });
  // lower_bound returns the first entry not less than name, which may be a different one or the
  // end, hence both tests. An empty name, from "&;", fails the comparison.
  if (it == std::end(kNamed) || it->name != name) return 0;
  ch = it->ch;
  return semicolon + 1 - pos;
}

}  // namespace

std::string BKDecodeHtmlReferences(std::string_view text) {
  std::string out;
  // Enough for the whole result: no accepted reference is shorter than the UTF-8 bytes that
  // replace it.
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t amp; (amp = text.find('&', pos)) != std::string_view::npos;) {
    out.append(text, pos, amp - pos);
    const size_t after = amp + 1;
    uint32_t ch = 0;
    // An '&' that ends the text goes to ReadNamed, which finds no semicolon and returns 0.
    const size_t length = after < text.size() && text[after] == '#' ? ReadNumeric(text, after, ch)
                                                                    : ReadNamed(text, after, ch);
    if (length == 0) {
      out += '&';
      // Only the '&' is passed over, so a reference starting right behind it is still found:
      // "&&amp;" gives "&&".
      pos = after;
    } else {
      AppendUTF8(out, ch);
      pos = after + length;
    }
  }
  out.append(text, pos);
  return out;
}
