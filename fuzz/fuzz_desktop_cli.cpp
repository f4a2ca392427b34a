// The desktop game's script parser and command-line parser on any bytes: neither may crash, every script
// command keeps its line number in order, and every message about a bad line or argument stays short
// (messages quote a prefix of what was written, never a whole huge token).
//
// The same input is read both ways: as a script, and as argv split at NUL bytes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/cli/CommandLine.h"
#include "desktop/cli/Script.h"

namespace {

constexpr std::size_t kLongestMessage = 400;

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.substr(0, 1000).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    int previous = 0;
    for (const desktop::ScriptCommand& command : desktop::parseScript(input)) {
        if (command.line <= previous) fail("script lines out of order", command.source);
        previous = command.line;
        if (command.source.empty()) fail("a blank line became a command", std::to_string(command.line));
        if (command.op == desktop::ScriptOp::Invalid && command.text.size() > kLongestMessage)
            fail("script message too long", command.text);
    }

    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            args.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    desktop::Options options;
    std::string error;
    if (!desktop::parseCommandLine(args, &options, &error)) {
        if (error.empty()) fail("a rejected command line has no message", input);
        if (error.size() > kLongestMessage) fail("command-line message too long", error);
    }
    return 0;
}
