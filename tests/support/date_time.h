#pragma once
// A time record from its six fields, for expectations in tests.

#include <cstdint>

#include "store/datetime.h"

inline BKDateTime BKTime(int y, int mo, int d, int h, int mi, int s) {
  BKDateTime t;
  t.wYear = static_cast<uint16_t>(y);
  t.wMonth = static_cast<uint16_t>(mo);
  t.wDay = static_cast<uint16_t>(d);
  t.wHour = static_cast<uint16_t>(h);
  t.wMinute = static_cast<uint16_t>(mi);
  t.wSecond = static_cast<uint16_t>(s);
  return t;
}
