// SIGINT and SIGTERM as a request to end the run: the handler only records the signal, and every frame
// loop (window, headless, script, demo) stops at its next frame, flushes the settings and exits with
// 128 + the signal's number (130 for SIGINT, 143 for SIGTERM).
//
// SDL would install handlers of its own that turn these signals into a quit event, which only a window's
// event loop ever reads; installExitSignals() tells SDL not to and must run before SDL_Init. The handlers
// reset themselves on first use, so a second signal ends a run that is stuck, the default way.
#pragma once

namespace desktop {

// Installs the handlers (and SDL's hint to leave them alone). Safe to call more than once.
void installExitSignals();
// The signal that asked the run to end, or 0.
int exitSignal();
// The exit status for that signal: 128 + its number.
int exitStatusForSignal(int signal);

}  // namespace desktop
