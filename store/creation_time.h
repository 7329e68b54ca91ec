#pragma once
// An item's first creation time across its rewrites. Every rewrite puts a new
// file in place, whose birth time is that of the rewrite, so the replaced file's
// creation time travels with the content in an extended attribute. File systems
// without user attributes keep only the birth time.

#include <ctime>
#include <string>

// Seconds since the epoch as decimal text.
inline constexpr char kBKCreatedAttr[] = "user.veldrin.created";

// The creation time carried by the file at path; false when it has none that
// reads as a number.
bool BKCarriedCreationTime(const std::string& path, time_t& created);

// Gives the replacement (toFd) the creation time of the file it replaces
// (fromFd): the one it carries, else its birth time, else its last change.
// Never fails: without user attributes the replacement is left as it is.
void BKCarryCreationTime(int fromFd, int toFd, time_t fromMtime);
