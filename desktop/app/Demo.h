// The demo: the game plays itself for --seconds of game time (60 by default), as a player goes through
// whole sessions: the screens around the battle by a tour (DemoSession.h: the title, prepare, battles,
// heroes, album, shop, leaderboard, settings and a language change, round after round), a battle as a fair
// human would (DemoBattlePlayer.h; --seed makes its aim repeatable). It saves a screenshot
// of each new screen and of each battle moment worth one (each new wave among them) into --screenshots and
// ends by printing one JSON line: {"screens": [...], "waves": N, "score": N, "best_score": N,
// "battles": N, "rounds": N, "screenshots": [file names], "resident_kb_by_minute": [...],
// "anonymous_kb_by_minute": [...], "peak_resident_kb": N}: the resident set at the end of each minute of game
// time and at the end, and its anonymous part (heap and stacks, without the pages of the libraries' code).
// Exits 0, or 1 when any screenshot could not be written in full (each failure is logged as it happens).
#pragma once

namespace desktop {

class DesktopGame;

// Returns the exit code.
int runDemo(DesktopGame& game);

}  // namespace desktop
