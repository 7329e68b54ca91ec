#pragma once
// Text encodings at the file boundary. In memory every text is UTF-8.

#include <string>
#include <string_view>

// The byte order mark that tells a UTF-8 file from a CP932 one.
constexpr std::string_view BK_UTF8_BOM = "\xEF\xBB\xBF";

// Item-file rule: a UTF-8 BOM means UTF-8 (BOM dropped), anything else is CP932.
// Invalid bytes never vanish: each becomes U+FFFD.
std::string BKDecodeFileText(std::string_view bytes);

// CP932 bytes → UTF-8, invalid bytes as U+FFFD.
std::string BKDecodeCP932(std::string_view bytes);

// UTF-8 → CP932. False when a character has no CP932 form (out is then unspecified).
bool BKEncodeCP932(std::string_view utf8, std::string& out);

// Item-file writing rule: CP932 when every character fits, else UTF-8 with a BOM.
std::string BKEncodeFileText(std::string_view utf8);

// True when the bytes are well-formed UTF-8 throughout.
bool BKIsValidUTF8(std::string_view bytes);

// Invalid sequences of a mostly-UTF-8 text replaced by U+FFFD.
std::string BKSanitizeUTF8(std::string_view bytes);

// Longest prefix of a UTF-8 text with at most maxBytes bytes that ends on a character boundary.
std::string BKTruncateUTF8(std::string_view utf8, size_t maxBytes);
