#pragma once
// The one way the program shows a message box. The front end installs a
// handler (wx dialog in the GUI, standard error in the terminal, a recorder in
// tests); the core only calls BKMessageBox. Texts are UTF-8 and pass unchanged.

#include <functional>
#include <string>

enum class BKIcon { exclamation, stop, question, information };
enum class BKButtons { ok, okCancel, yesNo };
enum class BKAnswer { ok, cancel, yes, no };

using BKMessageHandler = std::function<BKAnswer(const std::string& text, BKIcon, BKButtons)>;

// Shows a message and returns the button chosen. Without a handler the text
// goes to standard error and the answer is the first button (ok / yes).
BKAnswer BKMessageBox(const std::string& text, BKIcon icon = BKIcon::exclamation,
                      BKButtons buttons = BKButtons::ok);

// What BKMessageBox does without a handler; for handlers that pass a message on.
BKAnswer BKPrintMessage(const std::string& text, BKIcon icon, BKButtons buttons);

// Installs a handler; returns the one it replaces.
BKMessageHandler BKSetMessageHandler(BKMessageHandler handler);

// The answer of a box nobody will see (its window is going): the negative one,
// as the close box gives.
BKAnswer BKNegativeAnswer(BKButtons buttons);
