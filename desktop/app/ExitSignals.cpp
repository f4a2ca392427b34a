/*
 * Keeps a received SIGINT or SIGTERM in one flag, which the handler sets and ordinary code polls
 * through exitSignal().
 */
#include "desktop/app/ExitSignals.h"

#include <SDL_hints.h>

#include <csignal>
#include <initializer_list>

namespace desktop {

namespace {

// A volatile sig_atomic_t is what a handler may portably write; nothing here clears it, so the
// request stands.
volatile std::sig_atomic_t receivedSignal = 0;

void recordExitSignal(int signal) {
    receivedSignal = signal;
}

}  // namespace

void installExitSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = recordExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

int exitSignal() {
    return receivedSignal;
}

int exitStatusForSignal(int signal) {
    return 128 + signal;
}

}  // namespace desktop
