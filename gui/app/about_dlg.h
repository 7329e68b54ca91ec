#pragma once
// The About box: version, author notice and the contact address with a
// button that starts a mail to it.

#include <wx/dialog.h>

// The author's contact address, shown in the box and used for the mail link.
constexpr const char* BK_CONTACT_ADDRESS = "veldrin@example.org";

class CAboutDlg : public wxDialog {
 public:
  // The mail button's first number, 5684, lies among the toolkit's stock IDs
  // (4999 to 5999), so it has one of its own here.
  enum { IDC_ADDRESS = 1003, IDC_SEND_MAIL = 1010 };

  explicit CAboutDlg(wxWindow* pParent = nullptr);

  // Opens "mailto:" + the address through the browser launcher; its result is not looked at.
  void OnSendMail(wxCommandEvent& event);
};
