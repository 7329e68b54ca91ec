#pragma once
// The time of the last survey as the settings store it ("" when none ran).

#include <string>

#include "app/settings.h"

inline std::string LastSearch(const std::string& settingsFile) {
  std::string value;
  BKGetProfileString(settingsFile, "Settings", "LastSearch", value);
  return value;
}
