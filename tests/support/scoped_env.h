#pragma once
// Points an environment variable elsewhere (or removes it) while it lives, and
// puts the old value back afterwards.

#include <stdlib.h>

#include <cstddef>
#include <string>

class BKScopedEnv {
 public:
  BKScopedEnv(const char* name, const std::string& value) : m_szName(name) {
    Save();
    setenv(name, value.c_str(), 1);
  }
  BKScopedEnv(const char* name, std::nullptr_t) : m_szName(name) {
    Save();
    unsetenv(name);
  }
  ~BKScopedEnv() {
    if (m_bHad)
      setenv(m_szName, m_strOld.c_str(), 1);
    else
      unsetenv(m_szName);
  }
  BKScopedEnv(const BKScopedEnv&) = delete;
  BKScopedEnv& operator=(const BKScopedEnv&) = delete;

 private:
  void Save() {
    const char* old = getenv(m_szName);
    m_bHad = old != nullptr;
    if (m_bHad) m_strOld = old;
  }

  const char* m_szName;
  std::string m_strOld;
  bool m_bHad = false;
};
