/*
 * Turns script text into a list of commands without running them. parseScript cuts the text into
 * lines and hands the words of each line it keeps to parseLine, which chooses a branch by the
 * first word and fills the fields that command uses. Errors travel in the same list: a bad line
 * becomes an entry whose op is Invalid and whose text is the message, so parsing carries on with
 * the next line.
 */
#include "desktop/cli/Script.h"

#include <climits>
#include <cmath>
#include <sstream>

#include "desktop/cli/RecordHeader.h"
#include "desktop/cli/Text.h"

namespace desktop {

namespace {

constexpr double kMaxSeconds = 1e9;

// `w` holds the line's words, at least one.
ScriptCommand parseLine(const std::string& line, const std::vector<std::string>& w) {
    ScriptCommand c;
    c.source = line;
    const std::string& name = w[0];
    // Fields filled before the failure stay in the returned copy, so for an Invalid command only
    // the text, source and line are meaningful.
    auto fail = [&](const std::string& message) {
        c.op = ScriptOp::Invalid;
        c.text = message;
        return c;
    };
    // The command's own name is w[0], hence n + 1.
    auto wantArgs = [&](std::size_t n) { return w.size() == n + 1; };

    if (name == "wait" || name == "clock") {
        if (!wantArgs(1)) return fail(name + " wants one number of seconds");
        std::string arg = w[1];
        // The plus sign is required, then removed before parsing: "clock +5" gives 5, "clock 5" is
        // refused, and "clock +-5" leaves "-5", which the negative check below refuses.
        if (name == "clock") {
            if (arg.size() < 2 || arg[0] != '+') return fail("clock wants +SECONDS");
            arg = arg.substr(1);
        }
        if (!parseFiniteNumber(arg, &c.number) || c.number < 0)
            return fail(name + ": " + quoted(w[1]) + " is not a number of seconds");
        // Seconds become frame counts and clock seconds in 64 bits; a billion (some thirty years) is plenty.
        if (c.number > kMaxSeconds)
            return fail(name + " takes at most " + std::to_string(long(kMaxSeconds)) + " seconds at a time");
        c.op = name == "wait" ? ScriptOp::Wait : ScriptOp::ClockForward;
        return c;
    }
    if (name == "tap" || name == "down" || name == "up" || name == "move") {
        if (!wantArgs(2) || !parseFiniteFloat(w[1], &c.x) || !parseFiniteFloat(w[2], &c.y))
            return fail(name + " wants X Y in design points");
        // The last arm takes whatever name is left, so a name added to the condition above needs
        // its own arm or it becomes a Move.
        c.op = name == "tap"    ? ScriptOp::Tap
               : name == "down" ? ScriptOp::Down
               : name == "up"   ? ScriptOp::Up
                                : ScriptOp::Move;
        return c;
    }
    if (name == "record") {
        // The header is parsed only to check its form and then dropped; the command carries the
        // line itself, to be parsed again by whoever needs the values.
        RecordHeader header;
        std::string error;
        if (!parseRecordHeader(line, &header, &error)) return fail(error);
        c.text = line;
        c.op = ScriptOp::Record;
        return c;
    }
    if (name == "key") {
        if (wantArgs(1) && w[1] == "back")
            c.op = ScriptOp::KeyBack;
        else if (wantArgs(1) && w[1] == "return")
            c.op = ScriptOp::KeyReturn;
        else if (wantArgs(1) && w[1] == "backspace")
            c.op = ScriptOp::KeyBackspace;
        else
            return fail("key wants back, return or backspace");
        return c;
    }
    if (name == "type") {
        // Taken from the line, not joined from the words, so blanks inside the text survive: "type
        // a  b" keeps both spaces. Trailing blanks are already gone, because parseScript trims the
        // line.
        c.text = textAfterWords(line, 1);
        if (c.text.empty()) return fail("type wants the text to type");
        c.op = ScriptOp::Type;
        return c;
    }
    if (name == "setting") {
        // Four words at least, so a string setting cannot be given an empty value.
        if (w.size() < 4) return fail("setting wants int|bool|float|string KEY VALUE");
        c.type = w[1];
        c.key = w[2];
        // The other types take one word; extra words are refused by the size checks below.
        c.text = c.type == "string" ? textAfterWords(line, 3) : w[3];
        double& v = c.number;
        if (c.type == "int") {
            // The value is parsed as a double, so "1e3" and "3.0" count as integers (1000 and 3)
            // while "2.5" differs from its floor and is refused. The text keeps the spelling as
            // written.
            if (w.size() != 4 || !parseFiniteNumber(w[3], &v) || v != std::floor(v) || v < double(INT_MIN) ||
                v > double(INT_MAX))
                return fail("setting int wants an integer value");
        } else if (c.type == "float") {
            // Going through a float refuses values beyond float range and stores the rounded
            // value: 0.1 becomes about 0.1000000015.
            float f = 0;
            if (w.size() != 4 || !parseFiniteFloat(w[3], &f)) return fail("setting float wants a number");
            v = f;
        } else if (c.type == "bool") {
            // Only the text holds a bool's value; the number stays 0 even for "true".
            if (w.size() != 4 || (w[3] != "true" && w[3] != "false" && w[3] != "1" && w[3] != "0"))
                return fail("setting bool wants true or false");
        } else if (c.type != "string") {
            return fail("setting type must be int, bool, float or string, not " + quoted(c.type));
        }
        c.op = ScriptOp::Setting;
        return c;
    }
    // Commands that differ only in name and op are table rows, so another of the same shape needs
    // just a row here and its ScriptOp. The argument is a single word, which means a file name
    // with a blank in it is refused.
    struct OneArg {
        const char* name;
        ScriptOp op;
    } oneArg[] = {{"tap-frame", ScriptOp::TapFrame},       {"open", ScriptOp::Open},
                  {"screenshot", ScriptOp::Screenshot},    {"dump", ScriptOp::Dump},
                  {"dump-process", ScriptOp::DumpProcess}, {"expect-screen", ScriptOp::ExpectScreen}};
    for (const OneArg& o : oneArg) {
        if (name == o.name) {
            if (!wantArgs(1)) return fail(name + " wants one argument");
            c.text = w[1];
            c.op = o.op;
            return c;
        }
    }
    struct NoArg {
        const char* name;
        ScriptOp op;
    } noArg[] = {{"background", ScriptOp::Background},
                 {"foreground", ScriptOp::Foreground},
                 {"quit", ScriptOp::Quit},
                 {"wait-network", ScriptOp::WaitNetwork},
                 {"wait-modules", ScriptOp::WaitModules},
                 {"await-replies", ScriptOp::AwaitReplies}};
    for (const NoArg& o : noArg) {
        if (name == o.name) {
            if (!wantArgs(0)) return fail(name + " takes no arguments");
            c.op = o.op;
            return c;
        }
    }
    return fail("unknown command " + quoted(name));
}

}  // namespace

std::vector<ScriptCommand> parseScript(const std::string& content) {
    std::vector<ScriptCommand> out;
    std::istringstream in(content);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // Blank is decided by the same words the command is parsed from, so no line can be neither.
        std::vector<std::string> words = splitWords(raw);
        if (words.empty() || words[0][0] == '#') continue;
        // Trimming also removes the \r of files with Windows line ends, which would otherwise end
        // up in typed text.
        ScriptCommand c = parseLine(trimBlanks(raw), words);
        c.line = number;
        out.push_back(c);
    }
    return out;
}

std::string scriptError(const std::string& file, const ScriptCommand& command, const std::string& message) {
    return file + ":" + std::to_string(command.line) + ": " + message;
}

}  // namespace desktop
