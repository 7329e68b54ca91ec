/*
 * Moves text between a string and its edit control and holds it to a byte limit. OnText runs on
 * each user change and falls back on m_strAccepted, the last text let through; Validate checks the
 * length once more when the dialog is confirmed.
 */
#include "gui/widgets/text_validator.h"

#include <wx/textctrl.h>

#include "app/edit_limit.h"
#include "app/message.h"

CBKTextValidator::CBKTextValidator(std::string* pValue, size_t nMaxBytes)
    : m_pValue(pValue), m_nMaxBytes(nMaxBytes) {
  Bind(wxEVT_TEXT, &CBKTextValidator::OnText, this);
}

CBKTextValidator::CBKTextValidator(const CBKTextValidator& other)
    : wxValidator(), m_pValue(other.m_pValue), m_nMaxBytes(other.m_nMaxBytes) {
  Copy(other);
  // Event bindings are not copied with the handler, and the original's would call the original, so
  // each clone binds its own.
  Bind(wxEVT_TEXT, &CBKTextValidator::OnText, this);
}

bool CBKTextValidator::TransferToWindow() {
  auto* pEdit = wxDynamicCast(GetWindow(), wxTextCtrl);
  if (!pEdit || !m_pValue) return false;
  // ChangeValue: filling the control is no user change and sends no event.
  pEdit->ChangeValue(wxString::FromUTF8(*m_pValue));
  m_strAccepted = *m_pValue;
  return true;
}

bool CBKTextValidator::TransferFromWindow() {
  auto* pEdit = wxDynamicCast(GetWindow(), wxTextCtrl);
  if (!pEdit || !m_pValue) return false;
  *m_pValue = pEdit->GetValue().utf8_string();
  return true;
}

bool CBKTextValidator::Validate(wxWindow*) {
  auto* pEdit = wxDynamicCast(GetWindow(), wxTextCtrl);
  // A limit of 0 means no limit.
  if (!pEdit || m_nMaxBytes == 0) return true;
  if (pEdit->GetValue().utf8_string().size() <= m_nMaxBytes) return true;
  BKMessageBox(std::to_string(m_nMaxBytes) + " 文字以内で入力してください。", BKIcon::exclamation);
  pEdit->SetFocus();
  return false;
}

void CBKTextValidator::OnText(wxCommandEvent& event) {
  event.Skip();  // the dialog reacts to the change, too
  auto* pEdit = wxDynamicCast(GetWindow(), wxTextCtrl);
  if (!pEdit) return;
  std::string now = pEdit->GetValue().utf8_string();
  if (m_nMaxBytes != 0 && now.size() > m_nMaxBytes) {
    size_t nCaret = 0;
    std::string kept = BKLimitEdit(m_strAccepted, now, m_nMaxBytes, &nCaret);
    if (kept != now) {
      pEdit->ChangeValue(wxString::FromUTF8(kept));
      // nCaret counts UTF-8 bytes while the control counts characters: behind "あb" nCaret is 4 and
      // the insertion point 2.
      pEdit->SetInsertionPoint(
          static_cast<long>(wxString::FromUTF8(kept.substr(0, nCaret)).length()));
      wxBell();
      now = kept;
    }
  }
  m_strAccepted = now;
}
