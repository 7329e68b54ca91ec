#pragma once
// Shared pieces of the window tests.

#include <functional>

class wxDialog;

namespace BKGuiTest {
// While set, a modal dialog calls this instead of running; it returns the
// dialog's result (e.g. wxID_OK after filling the controls). Unset: the test fails.
std::function<int(wxDialog*)>& ModalHandler();
// Processes pending events a few times.
void Pump();
// Runs the event loop until done() holds, looked at after each batch of
// events (another thread that changes what done() reads calls wxWakeUpIdle).
// False when a minute passed first: a backstop, not a timing.
bool RunUntil(const std::function<bool()>& done);
}  // namespace BKGuiTest
