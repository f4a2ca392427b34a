// Runs a script file (desktop/cli/Script.h) against the running game: every line in order, then exit 0;
// the first failed line prints "FILE:LINE: message" on stderr and exits 1. A script that cannot be read (a
// folder, a read error, more than 64 MiB) exits 1 with the reason. The script stops early, with 0, at `quit`
// and at a signal (the caller turns that into the signal's status). When the game ends itself (the back key
// on the title) the script fails at its next line, if it has one: that line, and every one after it, would
// not run. The caller flushes the settings either way.
#pragma once

#include <string>

#include "desktop/cli/Script.h"

namespace desktop {

class DesktopGame;

// Returns the exit code.
int runScript(DesktopGame& game, const std::string& path);
// Runs one command; false with a message (without the file and line) when it fails. *quit is set by `quit`.
bool runCommand(DesktopGame& game, const ScriptCommand& command, bool* quit, std::string* error);

}  // namespace desktop
