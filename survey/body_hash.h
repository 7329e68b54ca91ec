#pragma once
// A fingerprint of a page without a date: SHA-256 of at most the first 2 MB
// of its body, so a huge or endless answer costs no more than that.

#include <glib.h>

#include <cstddef>
#include <string>

constexpr size_t BK_BODY_HASH_LIMIT = size_t{2} * 1024 * 1024;

class BKBodyHash {
 public:
  BKBodyHash();
  ~BKBodyHash();
  BKBodyHash(const BKBodyHash&) = delete;
  BKBodyHash& operator=(const BKBodyHash&) = delete;

  // Takes the next bytes of the body; false once the limit is reached (the
  // rest of this piece and everything after it is left out).
  bool Add(const char* data, size_t size);
  // Lower-case hex digest of what was taken.
  std::string Hex() const;

 private:
  GChecksum* m_pChecksum;
  size_t m_nTaken = 0;
};
