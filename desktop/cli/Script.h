// Script files for the desktop game: one command per line, run in order by the script driver.
//
//   wait S | tap X Y | down X Y | up X Y | tap-frame NAME | key back | key return | type TEXT |
//   background | foreground | clock +S | setting int|bool|float|string KEY VALUE |
//   screenshot FILE.png | dump FILE.json | dump-process FILE.json | expect-screen NAME | quit
//
// Lines of blanks only (space, \t, \v, \f, \r: desktop/cli/Text.h) and lines whose first word starts with
// '#' are skipped; words are separated by runs of the same blanks. `type` and `setting string` take the rest
// of the line as their text. Parsing only checks the form of each line; running it is the driver's job. A
// line that does not parse is kept as an Invalid command carrying its message, so the driver runs the lines
// before it and fails at it, as it would fail at any other line.
#pragma once

#include <string>
#include <vector>

namespace desktop {

enum class ScriptOp {
    Wait,
    Tap,
    Down,
    Up,
    Move,
    TapFrame,
    Open,
    KeyBack,
    KeyReturn,
    KeyBackspace,
    Type,
    Background,
    Foreground,
    WaitNetwork,
    WaitModules,
    AwaitReplies,
    Record,
    ClockForward,
    Setting,
    Screenshot,
    Dump,
    DumpProcess,
    ExpectScreen,
    Quit,
    Invalid
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Invalid;
    int line = 0;        // 1-based line number in the file
    std::string source;  // the line as written (trimmed)
    double number = 0;   // wait / clock seconds; an int or float setting's value
    float x = 0, y = 0;  // tap / down / up
    std::string text;    // frame name, typed text, file, screen name, setting value, or the parse error
    std::string type;    // setting: int, bool, float or string
    std::string key;     // setting key
};

std::vector<ScriptCommand> parseScript(const std::string& content);

// "FILE:LINE: message", the form every failed line is reported in.
std::string scriptError(const std::string& file, const ScriptCommand& command, const std::string& message);

}  // namespace desktop
