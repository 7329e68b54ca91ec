/*
 * Passes each message to the one process-wide handler, or prints it to standard error when none is
 * installed.
 */
#include "app/message.h"

#include <cstdio>

namespace {

// A function-local static is built on first use, so even a message from another file's static
// initialisation finds a constructed, empty handler.
BKMessageHandler& Handler() {
  static BKMessageHandler handler;
  return handler;
}

BKAnswer FirstButton(BKButtons buttons) {
  return buttons == BKButtons::yesNo ? BKAnswer::yes : BKAnswer::ok;
}

}  // namespace

BKAnswer BKPrintMessage(const std::string& text, BKIcon, BKButtons buttons) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return FirstButton(buttons);
}

BKAnswer BKMessageBox(const std::string& text, BKIcon icon, BKButtons buttons) {
  if (Handler()) return Handler()(text, icon, buttons);
  return BKPrintMessage(text, icon, buttons);
}

BKMessageHandler BKSetMessageHandler(BKMessageHandler handler) {
  BKMessageHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

// A box with only ok has no negative button, so ok is returned.
BKAnswer BKNegativeAnswer(BKButtons buttons) {
  switch (buttons) {
    case BKButtons::yesNo: return BKAnswer::no;
    case BKButtons::okCancel: return BKAnswer::cancel;
    case BKButtons::ok: break;
  }
  return BKAnswer::ok;
}
