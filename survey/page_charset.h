#pragma once
// A fetched page's bytes as UTF-8, for its text fingerprint. The charset the
// HTTP header names wins over the page's own <meta>: servers re-encode pages
// whose templates still declare an old charset.

#include <functional>
#include <string>
#include <string_view>

// The media type of a Content-Type value, lower case, without parameters
// ("text/html"); empty for an empty value.
std::string BKMediaType(std::string_view contentType);
// The charset parameter of a Content-Type value, as given (quotes taken
// off); empty when there is none.
std::string BKCharsetParameter(std::string_view contentType);

// The body as valid UTF-8, decoded by the first of: the header's charset
// (when this machine knows it), a byte-order mark, UTF-8 when the bytes are
// valid UTF-8, the charset metaCharset() finds in the page, CP932 or EUC-JP
// when the bytes are valid in one of them, windows-1252. Bytes the chosen
// charset cannot read become U+FFFD; no input fails.
std::string BKDecodePageBody(std::string_view body, std::string_view contentType,
                             const std::function<std::string(std::string_view)>& metaCharset);
