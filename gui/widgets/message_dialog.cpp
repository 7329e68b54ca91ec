#include "gui/widgets/message_dialog.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include "gui/widgets/ui_font.h"

namespace {

// The generic dialog builds its controls inside ShowModal, after the modal
// hook has run; building them first lets a hook see the finished dialog.
class CBKMessageDialog : public wxGenericMessageDialog {
 public:
  using wxGenericMessageDialog::wxGenericMessageDialog;
  int ShowModal() override {
    DoCreateMsgdialog();
    // Ctrl+C copies the message, a URL or a path in it included.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
      if (event.GetModifiers() != wxMOD_CONTROL || event.GetKeyCode() != 'C') return event.Skip();
      if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(GetMessage()));
        wxTheClipboard->Close();
      }
    });
    if (!GetParent()) {
      // A box of the start-up has no window to stand on: the middle of the
      // screen. A window manager may place a new window where it likes and
      // honours a move only once the window is on screen, so it is centred
      // again then.
      CentreOnScreen();
      Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) CallAfter([this] { CentreOnScreen(); });
      });
    }
    return wxDialog::ShowModal();
  }
};

long IconStyle(BKIcon icon) {
  switch (icon) {
    case BKIcon::stop: return wxICON_ERROR;
    case BKIcon::question: return wxICON_QUESTION;
    case BKIcon::information: return wxICON_INFORMATION;
    case BKIcon::exclamation: break;
  }
  return wxICON_WARNING;
}

long ButtonStyle(BKButtons buttons) {
  switch (buttons) {
    case BKButtons::okCancel: return wxOK | wxCANCEL;
    case BKButtons::yesNo: return wxYES_NO;
    case BKButtons::ok: break;
  }
  return wxOK;
}

// The close box and Esc count as the negative answer.
BKAnswer Answer(int nResult, BKButtons buttons) {
  switch (buttons) {
    case BKButtons::yesNo: return nResult == wxID_YES ? BKAnswer::yes : BKAnswer::no;
    case BKButtons::okCancel: return nResult == wxID_OK ? BKAnswer::ok : BKAnswer::cancel;
    case BKButtons::ok: break;
  }
  return BKAnswer::ok;
}

}  // namespace

BKAnswer BKShowMessageDialog(const std::string& text, BKIcon icon, BKButtons buttons) {
  wxWindow* pParent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (pParent && (!pParent->IsShown() || pParent->IsBeingDeleted())) pParent = nullptr;
  CBKMessageDialog dlg(pParent, wxString::FromUTF8(text), L"Veldrin",
                       IconStyle(icon) | ButtonStyle(buttons) | wxCENTRE);
  BKApplyDialogFont(&dlg);
  if (buttons == BKButtons::yesNo)
    dlg.SetYesNoLabels(wxString::FromUTF8("はい(&Y)"), wxString::FromUTF8("いいえ(&N)"));
  else if (buttons == BKButtons::okCancel)
    dlg.SetOKCancelLabels(L"OK", wxString::FromUTF8("ｷｬﾝｾﾙ"));
  else
    dlg.SetOKLabel(L"OK");
  return Answer(dlg.ShowModal(), buttons);
}

void BKInstallGuiMessageHandler() { BKSetMessageHandler(BKShowMessageDialog); }
