#include "store/creation_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <charconv>
#include <cstdint>

namespace {

// The attribute's text as a time; false for anything but a whole decimal number.
bool ParseCreated(const char* text, ssize_t len, time_t& created) {
  if (len <= 0) return false;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text, text + len, value);
  if (ec != std::errc() || end != text + len) return false;
  created = static_cast<time_t>(value);
  return true;
}

}  // namespace

bool BKCarriedCreationTime(const std::string& path, time_t& created) {
  char text[32];
  const ssize_t len = getxattr(path.c_str(), kBKCreatedAttr, text, sizeof text);
  return ParseCreated(text, len, created);
}

void BKCarryCreationTime(int fromFd, int toFd, time_t fromMtime) {
  char text[32];
  ssize_t len = fgetxattr(fromFd, kBKCreatedAttr, text, sizeof text);
  time_t created = 0;
  if (len < 0 && errno != ENODATA) return;  // no user attributes here (or too long to be ours)
  if (!ParseCreated(text, len, created)) {
    // The first rewrite: the old file's own birth is the creation time.
    struct statx stx;
    const bool born =
        statx(fromFd, "", AT_EMPTY_PATH, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME);
    created = born ? static_cast<time_t>(stx.stx_btime.tv_sec) : fromMtime;
    const auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<int64_t>(created));
    len = end - text;
  }
  // A refusal leaves the replacement with its own birth time.
  (void)fsetxattr(toFd, kBKCreatedAttr, text, static_cast<size_t>(len), 0);
}
