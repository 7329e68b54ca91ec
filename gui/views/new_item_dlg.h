#pragma once
// Asks for the title, URL and comment of a new item.

#include <string>

#include <wx/dialog.h>

class CNewItemDlg : public wxDialog {
 public:
  enum { IDC_TITLE = 1004, IDC_COMMENT = 1005, IDC_URL = 1006 };
  static constexpr size_t MAX_TITLE_BYTES = 256;

  explicit CNewItemDlg(wxWindow* pParent = nullptr);

  // The proposed title on opening; after OK the three texts as typed.
  std::string m_strTitle;
  std::string m_strURL;
  std::string m_strComment;

  bool TransferDataToWindow() override;
};
