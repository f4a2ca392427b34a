// Ending the process without tearing it down.
//
// A game that has saved what it must keep (the settings flushed) has nothing left to do at exit that the
// system does not do better: closing the audio device waits out the audio thread's last buffer (some 66 ms
// on SDL's drivers), and freeing every cache, texture and window one by one only delays the end. endProcess
// flushes the C streams (a report on stdout, a log) and ends the process at once with the status.
//
// Built with a sanitizer it returns instead, so that the caller's normal return from main tears everything
// down and the leak and thread checks see the whole run.
#pragma once

namespace engine {

// See the top of this file. The caller flushes the settings store first.
void endProcess(int status);

}  // namespace engine
