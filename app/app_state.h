#pragma once
// Process-wide state that outlives single commands.

struct BKAppState {
  // 1 once a survey has ended in this run; the item list's image rule reads it.
  int m_bSearchedSinceStart = 0;
};
