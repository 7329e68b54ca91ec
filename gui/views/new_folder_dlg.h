#pragma once
// Asks for the name of a new folder (also the destination folder of an import).

#include <string>

#include <wx/dialog.h>

class CNewFolderDlg : public wxDialog {
 public:
  enum { IDC_NAME = 1000 };
  static constexpr size_t MAX_NAME_BYTES = 255;

  explicit CNewFolderDlg(wxWindow* pParent = nullptr);

  // Set before ShowModal. An empty caption keeps "新規ﾌｫﾙﾀﾞの作成".
  std::string m_strCaption;
  // The proposal on opening; after OK the name as typed (neither trimmed nor checked).
  std::string m_strName;

  bool TransferDataToWindow() override;
};
