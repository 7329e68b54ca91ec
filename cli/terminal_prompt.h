#pragma once
// Credentials for a 401 asked on the terminal (/dev/tty), the password without
// echo. Without a terminal on standard input the answer is "no".

#include "survey/probe.h"

class BKTerminalCredentialsPrompt : public BKCredentialsPrompt {
 public:
  bool AskCredentials(const std::string& url, std::string& user, std::string& password) override;
};
