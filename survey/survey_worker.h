#pragma once
// The survey engine's worker: runs on a thread of its own, owns the session
// (libcurl's multi handle, the easy handles, kept connections) and the probes
// of a run, and talks to the rest of the program only through the mailbox.
// Nothing it owns is touched by another thread.

#include <stop_token>

class BKSurveyMailbox;

// The worker thread's body: opens the session, then runs one run after
// another as the mailbox asks, until Close (or a stop of the token), and
// closes the session. hasPrompt: whether probes may ask for credentials.
void BKRunSurveyWorker(std::stop_token stop, BKSurveyMailbox& mailbox, bool hasPrompt);
