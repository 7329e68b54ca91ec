// libFuzzer target for the reading of response headers: any header block,
// any name looked for. The first input byte gives the length of the name.
// Built by fuzz/CMakeLists.txt with clang; by hand, from the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. fuzz/http_headers_fuzz.cpp survey/http_headers.cpp -lcurl -o /tmp/http_headers_fuzz
//   /tmp/http_headers_fuzz -max_len=4096 /tmp/corpus

#include <curl/curl.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "survey/http_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t nameLength = data[0] % 32 < size - 1 ? data[0] % 32 : size - 1;
  const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
  const std::string raw(reinterpret_cast<const char*>(data + 1 + nameLength),
                        size - 1 - nameLength);

  for (const std::string& wanted : {name, std::string("Location"), std::string("Last-Modified")}) {
    std::string value;
    if (!BKFindHeader(raw, wanted, value)) continue;
    // A value never reaches past its line, and carries no blanks at its ends.
    if (value.find("\r\n") != std::string::npos) abort();
    if (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                           value.back() == '\t')) {
      abort();
    }
    if (raw.find(value) == std::string::npos) abort();
  }
  long scheme = BKAuthScheme(raw);
  if (scheme != static_cast<long>(CURLAUTH_BASIC) && scheme != static_cast<long>(CURLAUTH_DIGEST)) {
    abort();
  }
  return 0;
}
