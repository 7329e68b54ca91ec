/*
 * Feeds body pieces into a running GLib SHA-256 up to a fixed byte limit and gives the digest on
 * request.
 */
#include "survey/body_hash.h"

#include <algorithm>

BKBodyHash::BKBodyHash() : m_pChecksum(g_checksum_new(G_CHECKSUM_SHA256)) {}

BKBodyHash::~BKBodyHash() { g_checksum_free(m_pChecksum); }

bool BKBodyHash::Add(const char* data, size_t size) {
  const size_t take = std::min(size, BK_BODY_HASH_LIMIT - m_nTaken);
  g_checksum_update(m_pChecksum, reinterpret_cast<const guchar*>(data), static_cast<gssize>(take));
  m_nTaken += take;
  // A piece that ends exactly at the limit returns false too, although all of it was hashed.
  return take == size && m_nTaken < BK_BODY_HASH_LIMIT;
}

std::string BKBodyHash::Hex() const {
  // A copy: g_checksum_get_string closes the checksum it is asked.
  GChecksum* copy = g_checksum_copy(m_pChecksum);
  std::string hex = g_checksum_get_string(copy);
  g_checksum_free(copy);
  return hex;
}
