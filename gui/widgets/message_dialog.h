#pragma once
// The window front end's message boxes: a modal dialog captioned "Veldrin"
// with the message's icon and Japanese button texts. GTK's native message
// box would show neither the icon nor those texts, so the generic one is used.

#include "app/message.h"

// Routes BKMessageBox to BKShowMessageDialog.
void BKInstallGuiMessageHandler();

// Shows one message modally, owned by the application's top window.
BKAnswer BKShowMessageDialog(const std::string& text, BKIcon icon, BKButtons buttons);
