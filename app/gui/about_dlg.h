#pragma once
// The About box: version, author notice and the contact address with a
// button that starts a mail to it.

#include <wx/dialog.h>

// The author's contact address, shown in the box and used for the mail link.
constexpr const char* BK_CONTACT_ADDRESS = "veldrin@example.org";

class CAboutDlg : public wxDialog {
 public:
  enum { IDC_ADDRESS = 1003, IDC_SEND_MAIL = 1010 };

  explicit CAboutDlg(wxWindow* pParent = nullptr);

  // Opens "mailto:" + the address through the browser launcher; its result is not looked at.
  void OnSendMail(wxCommandEvent& event);
};
