#pragma once
// Takes any proxy out of the environment, so that requests to the loopback
// test server go there directly and never through a proxy the machine names.

#include <stdlib.h>

inline void BKClearProxyEnv() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
}
