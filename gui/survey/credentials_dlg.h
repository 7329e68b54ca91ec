#pragma once
// Asks for a user name and password when a surveyed server answers 401.

#include <string>

#include <wx/dialog.h>

#include "survey/probe.h"

// The dialog itself; the password field is masked.
class CCredentialsDlg : public wxDialog {
 public:
  enum { IDC_USER = 1001, IDC_PASSWORD = 1002 };
  CCredentialsDlg(wxWindow* pParent, const std::string& url);
  ~CCredentialsDlg() override;
};

// The survey's prompt. Nothing of what was typed is kept after it returns.
class CCredentialsPrompt : public BKCredentialsPrompt {
 public:
  bool AskCredentials(const std::string& url, std::string& user, std::string& password) override;
};
