// The first line of a recorded session (zilvo --record FILE): what the run it came from was, so a replay
// starts the same way and refuses to run on a different screen.
//
//   record seed N clock EPOCH size WxH resources 512|1024 language L
//
// The seed and clock are what the recording ran with (a replay takes them unless its command line names
// others); the size, resource set and language must be the replay's own.
#pragma once

#include <cstdint>
#include <string>

namespace desktop {

struct RecordHeader {
    long seed = 0;
    int64_t clock = 0;
    int width = 0, height = 0;
    std::string resources;  // "512" or "1024"
    int language = 0;
};

std::string formatRecordHeader(const RecordHeader& header);
// False with the reason in *error when the line is not a header of this form.
bool parseRecordHeader(const std::string& line, RecordHeader* header, std::string* error);
// The header on the first line of a script (blank and comment lines before it skipped); false when the
// script does not start with one.
bool findRecordHeader(const std::string& script, RecordHeader* header);

}  // namespace desktop
