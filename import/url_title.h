#pragma once
// A title for a link that came without one: what a reader recognises of its URL.

#include <string>

// "https://example.com/news/today?x=1" → "example.com/news/today". Escapes in
// the path are decoded when that gives text; a URL without a host stays as it is.
std::string BKTitleFromUrl(const std::string& url);
