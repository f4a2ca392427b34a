// Records a session as a script that `zilvo --headless --script FILE` replays to the same screens, settings
// and pixels.
//
// Why it can: the game steps in fixed 1/60 s frames in a window as headless (FrameLoop.h), so a session is
// its input and the frames between, nothing else. The file is the header (RecordHeader.h), then script lines
// in the order things happened: `wait S` for the frames stepped since the last line (one line for any run of
// frames without input), `down`/`move`/`up`/`tap X Y` (design points, as exact as a float), `key back`,
// `key return`, `type TEXT`, `background`, `foreground`, `clock +S`, `setting ...` and `open NAME` (a
// script's own lines), and `await-replies` before a frame that ran work handed over from other threads (an
// HTTP answer), so that a replay, which runs far faster than a reply travels, gets it in the same frame.
//
// Touches come from the director's input observer: a move followed by an end at the same point before the
// next frame is `up` (the script's `up` moves then ends), a begin followed by an end at the same point is
// `tap`.
//
// Every line is flushed as it is written, so a crash leaves a file that replays up to the last line; a long
// stretch without input is written as it goes (each minute of frames). finish() writes the last frames.
#pragma once

#include <cstdio>
#include <string>

#include "desktop/cli/RecordHeader.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Director.h"

namespace desktop {

class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the file and writes the header; false with the reason in *error. `framesBeforeFirstLine`:
    // frames a replay steps before its first line (the script driver steps one).
    bool open(const std::string& path, const RecordHeader& header, std::string* error);
    bool isOpen() const { return file_ != nullptr; }

    // One frame is about to be stepped (ranPostedWork: the frame before it ran work from other threads;
    // the recorder asks for the next frame itself, see frameStepped).
    void frameStepped(bool ranPostedWork);
    void input(engine::Director::InputKind kind, const engine::Vec2& point);
    // A script line as written (`type TEXT`, `background`, `setting ...`).
    void line(const std::string& text);
    // Writes what is pending, flushes and closes; false when any write failed.
    bool finish();
    long bytesWritten() const { return bytes_; }

  private:
    void writePendingInput();
    void writeWaits();
    void write(const std::string& text);

    std::FILE* file_ = nullptr;
    bool failed_ = false;
    long bytes_ = 0;
    long framesToWait_ = 0;
    bool firstFrameSkipped_ = false;
    bool beganPending_ = false, movePending_ = false;
    engine::Vec2 began_, moved_;
};

}  // namespace desktop
