/*
 * Pins down what the desktop program's command line and script parsers accept, and what they say
 * about bad input. The two report failure differently: parseCommandLine returns false and fills an
 * error string, while parseScript still returns a list in which a bad line becomes an Invalid
 * command with the message as its text. scriptError then puts the script's name and line in front
 * of such a message. The last tests cover the helpers that shorten long tokens, so that messages
 * stay small whatever the input.
 */
#include <gtest/gtest.h>

#include "desktop/cli/CommandLine.h"
#include "desktop/cli/Script.h"
#include "desktop/cli/Text.h"

namespace {

using desktop::Options;
using desktop::parseCommandLine;
using desktop::parseScript;
using desktop::ScriptOp;

TEST(CommandLine, ParsesEveryOption) {
    Options o;
    std::string error;
    // The list starts with the first option; there is no program name in front. Options without a
    // value, such as --headless and --demo, must not swallow the word after them.
    ASSERT_TRUE(parseCommandLine({"--headless",
                                  "--size",
                                  "800x600",
                                  "--max-texture",
                                  "2048",
                                  "--data-dir",
                                  "/d",
                                  "--resources",
                                  "/r",
                                  "--seed",
                                  "42",
                                  "--clock",
                                  "1700000000",
                                  "--script",
                                  "s.txt",
                                  "--demo",
                                  "--seconds",
                                  "12.5",
                                  "--screenshots",
                                  "shots",
                                  "--host-config",
                                  "h.plist",
                                  "--start",
                                  "sample",
                                  "--services",
                                  "127.0.0.20",
                                  "--ca",
                                  "/d/ca.pem"},
                                 &o, &error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.maxTexture, 2048);
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.resources, "/r");
    // hasSeed and hasClock tell a number that was given from one that was left out, which the
    // number alone could not show.
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42);
    EXPECT_TRUE(o.hasClock);
    EXPECT_EQ(o.clock, 1700000000);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_TRUE(o.demo);
    EXPECT_DOUBLE_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.screenshots, "shots");
    EXPECT_EQ(o.hostConfig, "h.plist");
    EXPECT_EQ(o.start, "sample");
    EXPECT_EQ(o.services, "127.0.0.20");
    EXPECT_EQ(o.caFile, "/d/ca.pem");
}

TEST(CommandLine, DefaultsAndBadValues) {
    Options o;
    std::string error;
    // An empty argument list is valid and leaves the defaults in place.
    ASSERT_TRUE(parseCommandLine({}, &o, &error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 800);
    EXPECT_EQ(o.maxTexture, 0);
    EXPECT_FALSE(o.hasSeed);

    // The option comes first in each entry, because the loop expects its name in the error. The
    // entries cover missing and empty values, text after a number, values out of range and an
    // unknown option.
    const std::vector<std::vector<std::string>> bad = {{"--size", "1024"},
                                                       {"--size", "ax800"},
                                                       {"--size", "0x0"},
                                                       {"--max-texture", "big"},
                                                       {"--seed"},
                                                       {"--clock", "-5"},
                                                       {"--seconds", "x"},
                                                       {"--frobnicate"},
                                                       {"--start", ""},
                                                       {"--seed", "12abc"},
                                                       {"--seconds", "1e300"},
                                                       {"--services", "evil/path"},
                                                       {"--services", "h:99"},
                                                       {"--services"},
                                                       {"--ca", ""},
                                                       // Numbers are decimal, with nothing around them.
                                                       {"--seed", "0x10"},
                                                       {"--seed", " 5"},
                                                       {"--clock", "0x10"},
                                                       {"--seconds", "0x10"},
                                                       {"--seconds", "inf"},
                                                       {"--max-texture", "0x100"}};
    for (const auto& args : bad) {
        // Cleared each time, so that a message left from the entry before cannot satisfy the
        // search below.
        error.clear();
        EXPECT_FALSE(parseCommandLine(args, &o, &error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(Script, ParsesEveryLineKind) {
    auto commands = parseScript(
        "# a comment\n"
        "\n"
        "wait 1.5\n"
        "tap 100 200\n"
        "down 1 2\n"
        "up 3.5 4\n"
        "tap-frame btn_start.png\n"
        "key back\n"
        "key return\n"
        "type  hello world \n"
        "background\n"
        "foreground\n"
        "clock +3600\n"
        "setting int MXCocoaKey 500\n"
        "setting bool MXSoundKey false\n"
        "setting float MXVolume 0.5\n"
        "setting string MXName Somchai Jaidee\n"
        "screenshot out/a.png\n"
        "dump out/a.json\n"
        "dump-process out/p.json\n"
        "expect-screen PrepareScene\n"
        "quit\n");
    std::vector<ScriptOp> ops;
    for (const auto& c : commands) ops.push_back(c.op);
    std::vector<ScriptOp> expected = {
        ScriptOp::Wait,       ScriptOp::Tap,         ScriptOp::Down,         ScriptOp::Up,
        ScriptOp::TapFrame,   ScriptOp::KeyBack,     ScriptOp::KeyReturn,    ScriptOp::Type,
        ScriptOp::Background, ScriptOp::Foreground,  ScriptOp::ClockForward, ScriptOp::Setting,
        ScriptOp::Setting,    ScriptOp::Setting,     ScriptOp::Setting,      ScriptOp::Screenshot,
        ScriptOp::Dump,       ScriptOp::DumpProcess, ScriptOp::ExpectScreen, ScriptOp::Quit};
    // Must be an ASSERT: the checks below index into commands and need all 20 of them to be there.
    ASSERT_EQ(ops, expected);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_DOUBLE_EQ(commands[0].number, 1.5);
    EXPECT_FLOAT_EQ(commands[3].x, 3.5f);
    EXPECT_EQ(commands[4].text, "btn_start.png");
    // The blanks around the typed text are dropped, while the one between its words stays.
    EXPECT_EQ(commands[7].text, "hello world");
    // The plus sign is part of the clock syntax; the number holds just the seconds.
    EXPECT_DOUBLE_EQ(commands[10].number, 3600);
    EXPECT_EQ(commands[11].type, "int");
    EXPECT_EQ(commands[11].key, "MXCocoaKey");
    // A setting's value is also kept as the text that was written, whatever its type.
    EXPECT_EQ(commands[11].text, "500");
    // A string setting takes the rest of the line as its value, so it may contain spaces.
    EXPECT_EQ(commands[14].text, "Somchai Jaidee");
    EXPECT_EQ(commands[17].text, "out/p.json");
    EXPECT_EQ(commands[18].text, "PrepareScene");
}

TEST(Script, NumbersAreDecimalAndWithinTheRangeOfWhatTheyLandIn) {
    // One accepted line and what it must parse to. y is compared for taps only; the other lines
    // leave it at 0.
    struct Accepted {
        const char* line;
        double number;  // wait seconds or a setting's value; tap X
        float y;
    } accepted[] = {
        {"wait .5", 0.5, 0},
        {"wait 2.", 2, 0},
        {"wait 1E1", 10, 0},
        {"tap -1.5e2 +3", -150, 3},
        {"tap 3.4e38 -3.4e38", 3.4e38f, -3.4e38f},
        {"setting int K 1e3", 1000, 0},
        {"setting int K -2147483648", -2147483648.0, 0},
        {"setting float K -2.5e2", -250, 0},
    };
    // The rows sit at the edges of the rules: digits may be missing on one side of the point, an
    // exponent is fine for an int if the result is whole (1e3 is 1000), and -2147483648 is the
    // lowest 32-bit int.
    for (const Accepted& a : accepted) {
        auto commands = parseScript(std::string(a.line) + "\n");
        ASSERT_EQ(commands.size(), 1u);
        const desktop::ScriptCommand& c = commands[0];
        // An Invalid command carries its message in text, so a failure here prints why the line
        // was refused.
        ASSERT_NE(c.op, ScriptOp::Invalid) << a.line << ": " << c.text;
        // A tap stores its numbers as floats in x and y, so they are compared as floats; wait and
        // setting lines use the double in number.
        if (c.op == ScriptOp::Tap) {
            EXPECT_FLOAT_EQ(c.x, float(a.number)) << a.line;
            EXPECT_FLOAT_EQ(c.y, a.y) << a.line;
        } else {
            EXPECT_DOUBLE_EQ(c.number, a.number) << a.line;
        }
    }
    // Hexadecimal, infinities, half-written numbers and values that a float or an int cannot hold.
    for (const char* line : {"wait 0x10", "wait 0x1p4", "wait inf", "wait nan", "wait 1e", "wait .", "wait -",
                             "wait 1e+", "clock +0x10", "tap 3.5e38 3.5e38", "tap 1 -3.5e38", "down 0x10 5",
                             "up 1 infinity", "tap 1e400 1", "setting int K 0x10", "setting int K 2147483648",
                             "setting float K 3.5e38", "setting float K 0x1"}) {
        // Several of these lie just past a limit: 2147483648 is one more than the largest 32-bit
        // int, and 3.5e38 is above the largest float, about 3.403e38, while 3.4e38 was accepted
        // above.
        auto commands = parseScript(std::string(line) + "\n");
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].op, ScriptOp::Invalid) << line;
    }
}

TEST(Script, MalformedLinesBecomeFailuresAtTheirLine) {
    // words is a fragment that the message must contain, so the rest of the wording can change
    // without breaking the test.
    struct Case {
        const char* line;
        const char* words;
    } cases[] = {{"jump 1 2", "unknown command \"jump\""},
                 {"wait", "wait wants"},
                 {"wait soon", "not a number"},
                 {"tap 1", "tap wants X Y"},
                 {"key menu", "key wants back, return or backspace"},
                 {"clock 30", "clock wants +SECONDS"},
                 {"clock +1e300", "clock takes at most 1000000000 seconds"},
                 {"wait 1e300", "wait takes at most 1000000000 seconds"},
                 {"setting int K 1.5", "integer"},
                 {"setting float K 1e39", "wants a number"},
                 {"setting bool K maybe", "true or false"},
                 {"setting colour K red", "type must be"},
                 {"type", "type wants"},
                 {"quit now", "takes no arguments"},
                 {"screenshot", "wants one argument"}};
    for (const Case& c : cases) {
        auto commands = parseScript(std::string("wait 1\n") + c.line + "\n");
        ASSERT_EQ(commands.size(), 2u) << c.line;
        EXPECT_EQ(commands[0].op, ScriptOp::Wait);
        EXPECT_EQ(commands[1].op, ScriptOp::Invalid) << c.line;
        EXPECT_EQ(commands[1].line, 2);
        EXPECT_NE(commands[1].text.find(c.words), std::string::npos) << c.line << " -> " << commands[1].text;
    }
    auto commands = parseScript("\n\nfly away\n");
    EXPECT_EQ(desktop::scriptError("s.txt", commands[0], commands[0].text),
              "s.txt:3: unknown command \"fly\"");
}

TEST(Script, EveryWhitespaceCharacterIsBlankForSkippingAndSplitting) {
    // Lines of any mix of blanks are skipped; the same blanks separate words.
    for (const char* blank : {" ", "\t", "\v", "\f", "\r", " \v\f\r\t "}) {
        // For a tab this builds "\t\nwait\t0.5\t\n": a line of blanks to be skipped, then a
        // command with the same blank between its words and at its end.
        std::string script = std::string(blank) + "\n" + "wait" + blank + "0.5" + blank + "\n";
        auto commands = parseScript(script);
        // Prints the character's code, since the blank itself would not be visible in the output.
        ASSERT_EQ(commands.size(), 1u) << "blank " << int(blank[0]);
        EXPECT_EQ(commands[0].op, ScriptOp::Wait);
        EXPECT_EQ(commands[0].line, 2);
        EXPECT_DOUBLE_EQ(commands[0].number, 0.5);
    }
    // The first \v ends the command word and the last one is trimmed, but the \f inside the typed
    // text is kept as it is.
    auto typed = parseScript("type\vAb\fcd\v\n");
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].text, "Ab\fcd");
}

// The lengths are passed explicitly because a std::string built from a plain literal would stop at
// the first NUL: "wait 1\0x" is 8 characters long, and the last line is 16 with its closing NUL.
TEST(Script, ANumberEndsOnlyAtTheEndOfItsWord) {
    // A NUL inside a word must not end the number early ("1" would pass unseen).
    for (std::string line : {std::string("wait 1\0x", 8), std::string("tap 1\0 2 3", 10),
                             std::string("setting int K 5\0", 16)}) {
        // Adding to a std::string keeps the NUL inside, so the parser really receives it.
        auto commands = parseScript(line + "\n");
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].op, ScriptOp::Invalid) << commands[0].source;
    }
}

TEST(Messages, QuoteOnlyAShortPrefixOfAHugeToken) {
    // 10 << 20 is 10485760 characters, far more than a message should repeat.
    const std::string huge(10 << 20, 'x');
    // Each prefix puts the huge token in another role: the command word, a number to wait, the
    // type of a setting and the seconds of a clock line.
    const char* lines[] = {"", "wait ", "setting ", "clock +"};
    for (const char* prefix : lines) {
        auto commands =
            parseScript(std::string(prefix) + huge + (std::string(prefix) == "setting " ? " K V" : ""));
        ASSERT_EQ(commands.size(), 1u) << prefix;
        EXPECT_EQ(commands[0].op, ScriptOp::Invalid) << prefix;
        EXPECT_LT(commands[0].text.size(), 200u) << prefix;
        // The message must still show the start of the token, so dropping it altogether would not
        // pass.
        EXPECT_NE(commands[0].text.find("xxxxxxxxxx"), std::string::npos) << commands[0].text;
    }
    Options o;
    std::string error;
    // The same limit holds for the command line, with the huge token as an unknown option and as
    // the value of two known ones.
    for (std::vector<std::string> args :
         {std::vector<std::string>{huge}, {"--size", huge}, {"--seed", huge}}) {
        EXPECT_FALSE(parseCommandLine(args, &o, &error));
        EXPECT_LT(error.size(), 200u) << args[0];
    }
}

TEST(Messages, AShortenedTokenKeepsWholeCharactersAndSaysItsLength) {
    // A short token is quoted whole, with no length after it.
    EXPECT_EQ(desktop::quoted("fly"), "\"fly\"");
    // Thai letters are three bytes each: a cut at byte 60 falls inside none of them.
    std::string thai;
    for (int i = 0; i < 40; ++i) thai += "\xE0\xB8\x82";  // ข
    std::string shown = desktop::shortened("a" + thai);
    // The input has 1 + 40 * 3 = 121 bytes. After "a" and 19 letters 58 bytes are used, and a 20th
    // letter would end at 61, past the limit of 60, so the cut moves back to 58: "a" and 57 bytes
    // of Thai.
    EXPECT_EQ(shown, "a" + thai.substr(0, 57) + "... (121 bytes)");
    // quoted closes the quotation mark before the length, so the count cannot be taken for part of
    // the token.
    EXPECT_EQ(desktop::quoted("a" + thai), "\"a" + thai.substr(0, 57) + "...\" (121 bytes)");
}

}  // namespace
