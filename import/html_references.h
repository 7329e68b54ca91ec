#pragma once
// Character references of HTML ("&amp;", "&#39;", "&#x2F;", "&nbsp;" ...), as
// browsers write them in the titles and URLs of their bookmark exports.

#include <string>
#include <string_view>

// The text with every reference it holds replaced by its character. A
// reference that is unknown, lacks its ";", names no character or a control
// character stays exactly as written.
std::string BKDecodeHtmlReferences(std::string_view text);
