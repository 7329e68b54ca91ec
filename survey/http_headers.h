#pragma once
// Reading the response headers of a probe (status line and header lines, CR LF
// after each, as the internet session collects them).

#include <string>

// The value of the first header whose name is `name` (any letter case, at the
// start of a line), without the blanks around it. False when there is none.
bool BKFindHeader(const std::string& raw, const std::string& name, std::string& value);

// The libcurl authentication bit for a 401's challenge: Digest when a
// WWW-Authenticate header names it, else Basic.
long BKAuthScheme(const std::string& raw);
