#pragma once
// The error text a probe stores for a final status it does not accept.

#include <string>

// For any status other than 200-299 and 301-303: "情報エラー", "要求エラー", ...
std::string BKProbeStatusText(long status);
