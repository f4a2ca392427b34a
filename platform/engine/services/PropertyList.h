// Property lists (XML plist 1.0) to and from engine::Value: dict, array, string, integer, real, true/false,
// date and data as strings. Parsing is defensive: malformed input gives Null and one log line; an integer
// beyond the 64-bit range is clamped to it (one log line), not refused. Writing gives only what a standard
// XML plist reader accepts: text that XML 1.0 cannot carry becomes U+FFFD (see storableText()).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

namespace plist {

// Parses a property list held in memory. Null (and a log line naming `what`) when malformed.
Value parse(const char* data, std::size_t size, const std::string& what = "plist");
// The same without logging: Null and the reason in `error` when malformed (for callers that log their own
// line, such as the settings store). Values read, but not as written (an integer clamped to 64 bits), are
// described in `notes`, one line each, when it is given.
Value parseQuietly(const char* data, std::size_t size, std::string& error,
                   std::vector<std::string>* notes = nullptr);
// Reads a resource through FileUtils. Null (and a log line) when missing or malformed.
Value readFile(const std::string& name);
// The XML text of a value (a Null becomes an empty dict).
std::string serialize(const Value& value);
// Builds the same text as serialize() of a dict, entry by entry, for callers whose data is not held in a
// Value (the settings store writes its map without copying it into one).
class DictWriter {
  public:
    DictWriter();
    void add(const std::string& key, const Value& value);
    // The finished text; the writer is empty afterwards.
    std::string finish();

  private:
    std::string out_;
    bool empty_ = true;
};

// Whether XML 1.0 can carry a code point (tab, LF, CR, U+0020..U+D7FF, U+E000..U+FFFD, U+10000..U+10FFFF).
bool isXmlChar(char32_t c);
// The text as a property list keeps it: ill-formed UTF-8 (each maximal subpart) and code points that XML 1.0
// cannot carry replaced by U+FFFD; `replaced`, when given, gets the number of replacements.
std::string storableText(const std::string& text, std::size_t* replaced = nullptr);

// Writes atomically to a path (new file "<path>.tmp", sync, rename, sync the folder). False, with a log
// line, on failure; the old file is then untouched.
bool writeFile(const Value& value, const std::string& path);

}  // namespace plist

}  // namespace engine
