#pragma once
// Text encodings at the file boundary. In memory every text is UTF-8.

#include <string>
#include <string_view>

// The byte order mark that tells a UTF-8 file from a CP932 one.
constexpr std::string_view BK_UTF8_BOM = "\xEF\xBB\xBF";

enum class BKFileEncoding { cp932, utf8 };

// Item-file rule: a UTF-8 BOM means UTF-8; so does valid UTF-8 holding a
// non-ASCII byte (what other tools write without a BOM); anything else is CP932.
BKFileEncoding BKDetectFileEncoding(std::string_view bytes);

// CP932 bytes → UTF-8, invalid bytes as U+FFFD.
std::string BKDecodeCP932(std::string_view bytes);

// CP932 bytes → UTF-8, but a byte CP932 cannot map stays as it is, so that a
// file recoded to UTF-8 loses nothing (a reader shows such a byte as U+FFFD).
std::string BKRecodeCP932AsUTF8(std::string_view bytes);

// UTF-8 → CP932. False when a character has no CP932 form (out is then unspecified).
bool BKEncodeCP932(std::string_view utf8, std::string& out);

// True when the bytes are well-formed UTF-8 throughout.
bool BKIsValidUTF8(std::string_view bytes);

// Invalid sequences of a mostly-UTF-8 text replaced by U+FFFD.
std::string BKSanitizeUTF8(std::string_view bytes);

// Longest prefix of a UTF-8 text with at most maxBytes bytes that ends on a character boundary.
std::string BKTruncateUTF8(std::string_view utf8, size_t maxBytes);
