#pragma once
// Shows an item's properties; title, URL and comment can be edited.

#include <cstdint>
#include <ctime>
#include <string>

#include <wx/dialog.h>

class BKItem;

class CItemPropDlg : public wxDialog {
 public:
  enum {
    IDC_TITLE = 1001,
    IDC_COMMENT = 1002,
    IDC_URL = 1003,
    IDC_SIZE = 1004,
    IDC_UPDATE = 1005,
    IDC_ERROR = 1006,
    IDC_CREATED = 1007,
    IDC_LOCATION = 1008,
  };

  explicit CItemPropDlg(wxWindow* pParent = nullptr);

  // Filled by the caller before ShowModal; the first three come back edited after OK.
  std::string m_strURL;
  std::string m_strTitle;
  std::string m_strComment;
  std::string m_strUpdate;    // stored time text, empty when no time is known
  std::string m_strCreated;   // "%Y/%m/%d %H:%M:%S"
  std::string m_strLocation;  // full path of the item file
  std::string m_strSize;      // "<n>バイト"
  std::string m_strError;     // the last survey's error text

  // Fills URL, title, comment, update time and error text from the record.
  void SetItem(const BKItem& item);
  // Fills creation time, location and size from the facts of the item file.
  void SetFileInfo(time_t created, const std::string& fullPath, uint32_t nBytes);
  // Copies title, URL and comment into the record; nothing else changes.
  void GetEdits(BKItem& item) const;
};
