#pragma once
// wxString <-> UTF-8 for the window tests, which compare against UTF-8 literals.
// Kept apart from the core helpers so those never need wx.

#include <string>

#include <wx/string.h>

inline std::string U(const wxString& s) { return s.utf8_string(); }
inline wxString W(const std::string& s) { return wxString::FromUTF8(s); }
