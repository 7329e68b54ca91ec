#pragma once
// Shared pieces of the window tests.

#include <stdlib.h>

#include <functional>
#include <string>

class wxDialog;

namespace BKGuiTest {
// While set, a modal dialog calls this instead of running; it returns the
// dialog's result (e.g. wxID_OK after filling the controls). Unset: the test fails.
std::function<int(wxDialog*)>& ModalHandler();
// Processes pending events a few times.
void Pump();
}  // namespace BKGuiTest

// Points an environment variable elsewhere while it lives.
class BKScopedEnv {
 public:
  BKScopedEnv(const char* name, const std::string& value) : m_szName(name) {
    const char* old = getenv(name);
    m_bHad = old != nullptr;
    if (m_bHad) m_strOld = old;
    setenv(name, value.c_str(), 1);
  }
  ~BKScopedEnv() {
    if (m_bHad) setenv(m_szName, m_strOld.c_str(), 1);
    else unsetenv(m_szName);
  }
  BKScopedEnv(const BKScopedEnv&) = delete;
  BKScopedEnv& operator=(const BKScopedEnv&) = delete;

 private:
  const char* m_szName;
  std::string m_strOld;
  bool m_bHad = false;
};
