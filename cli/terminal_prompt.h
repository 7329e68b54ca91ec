#pragma once
// Credentials for a 401 asked on the terminal (/dev/tty), the password without
// echo. Without a terminal on standard input the answer is "no"; a cancel of
// the run's progress model (a stop signal) gives "no" within 100 ms.

#include "survey/probe.h"

class BKProgress;

class BKTerminalCredentialsPrompt : public BKCredentialsPrompt {
 public:
  explicit BKTerminalCredentialsPrompt(const BKProgress* run = nullptr) : m_pRun(run) {}
  bool AskCredentials(const std::string& url, std::string& user, std::string& password) override;

 private:
  const BKProgress* m_pRun;
};
