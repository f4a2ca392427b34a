// The demo: the game plays itself for --seconds of game time (60 by default), as a player who taps what
// is there to tap: the enabled buttons of the running screen, picked at random (lrand48, so --seed makes
// the run repeatable); a battle is played as a fair human would (DemoBattlePlayer.h). It saves a screenshot
// of each new screen and of each battle moment worth one (each new wave among them) into --screenshots and
// ends by printing one JSON line: {"screens": [...], "waves": N, "score": N, "best_score": N,
// "screenshots": [file names], "resident_kb_by_minute": [...], "peak_resident_kb": N}. Exits 0, or 1 when
// any screenshot could not be written in full (each failure is logged as it happens).
#pragma once

namespace desktop {

class DesktopGame;

// Returns the exit code.
int runDemo(DesktopGame& game);

}  // namespace desktop
