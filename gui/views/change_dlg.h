#pragma once
// "変更内容": the lines of a page that the last survey found taken out
// (marked - , red) and put in (marked + , green), and a button that opens
// the page.

#include <string>

#include <wx/dialog.h>

#include "gui/views/page_change.h"

class wxListCtrl;

class CChangeDlg : public wxDialog {
 public:
  enum { IDC_PAGE = 1101, IDC_LINES = 1102, IDC_OPEN_PAGE = 1103 };

  // title: the item's name.
  CChangeDlg(wxWindow* parent, const std::string& title, const BKPageChange& change);

  wxListCtrl* Lines() const { return m_pLines; }
  // The page was opened from the dialog.
  bool PageOpened() const { return m_bPageOpened; }

 private:
  void OnOpenPage(wxCommandEvent& event);

  std::string m_strUrl;
  wxListCtrl* m_pLines = nullptr;
  bool m_bPageOpened = false;
};
