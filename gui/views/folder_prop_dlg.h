#pragma once
// Shows a folder's properties (display only, OK alone).

#include <string>

#include <wx/dialog.h>

struct BKFolderInfo;

class CFolderPropDlg : public wxDialog {
 public:
  enum {
    IDC_NAME = 1014,
    IDC_LOCATION = 1015,
    IDC_CREATED = 1016,
    IDC_CONTENTS = 1049,
    IDC_KIND = 1050,
    IDC_SIZE = 1051,
  };

  explicit CFolderPropDlg(wxWindow* pParent = nullptr);

  std::string m_strLocation;  // full path
  std::string m_strCreated;   // "%Y/%m/%d  %H:%M:%S"
  std::string m_strSize;      // "<n>バイト"
  std::string m_strName;
  std::string m_strContents;  // "ﾌｧｲﾙ数: n、ﾌｫﾙﾀﾞ数: m"

  // Fills the five texts from the store's summary of the folder.
  void SetFolderInfo(const BKFolderInfo& info);

  bool TransferDataToWindow() override;
};
