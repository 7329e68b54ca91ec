#pragma once
// Exchanges a dialog's UTF-8 text field with its edit control and, when a
// limit is given, keeps the text within that many bytes: further input is
// refused while typing, and a longer text that still reaches OK is answered
// with "<limit> 文字以内で入力してください。" and the dialog stays open.

#include <string>

#include <wx/validate.h>

class CBKTextValidator : public wxValidator {
 public:
  explicit CBKTextValidator(std::string* pValue, size_t nMaxBytes = 0);
  CBKTextValidator(const CBKTextValidator& other);

  wxObject* Clone() const override { return new CBKTextValidator(*this); }
  bool TransferToWindow() override;
  bool TransferFromWindow() override;
  bool Validate(wxWindow* pParent) override;

 private:
  void OnText(wxCommandEvent& event);

  std::string* m_pValue;
  size_t m_nMaxBytes;
  std::string m_strAccepted;  // the control's text after the last accepted change
};
