#pragma once
// A URL as a probe sends it: only http, parsed by libcurl, with the bytes a
// server expects on the wire.

#include <string>

enum class BKUrlCheck { http, notUrl, notHttp };

// An absolute http URL made ready for the request: user and password parts and
// the fragment are dropped (the connection is opened without them), a blank
// becomes %20, other bytes outside ASCII in the path and query are
// percent-encoded as UTF-8, and an internationalised host name is given in its
// ASCII form.
BKUrlCheck BKRequestUrl(const std::string& text, std::string& requestUrl);

// The ASCII (punycode) form of a host name given in UTF-8, whatever the
// process locale. An ASCII name comes back as it is. False when the name is
// no valid internationalised name.
bool BKHostToAscii(const std::string& host, std::string& ascii);
