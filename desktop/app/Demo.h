// The demo: the game plays itself for --seconds of game time (60 by default), as a player who taps what
// is there to tap: the enabled buttons of the running screen, picked at random (lrand48, so --seed makes
// the run repeatable). It saves a screenshot of each new screen into --screenshots and ends by printing
// one JSON line: {"screens": [...], "waves": N, "best_score": N}. Exits 0, or 1 when any screenshot could
// not be written in full (each failure is logged as it happens).
#pragma once

namespace desktop {

class DesktopGame;

// Returns the exit code.
int runDemo(DesktopGame& game);

}  // namespace desktop
