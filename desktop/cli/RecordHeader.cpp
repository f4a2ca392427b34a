/*
 * Turns a run's settings into one line of text and back. formatRecordHeader and parseRecordHeader
 * share a fixed order of eleven words, so a field added to one has to be added to the other.
 * findRecordHeader applies the parser to a whole script.
 */
#include "desktop/cli/RecordHeader.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "desktop/cli/Text.h"

namespace desktop {

namespace {

// Empty text is refused first because strtoll would read it as 0. Overflow shows only in errno,
// which is therefore cleared before the call.
bool wholeNumber(const std::string& text, long long low, long long high, long long* value) {
    if (text.empty() || text.size() > 19) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

}  // namespace

std::string formatRecordHeader(const RecordHeader& h) {
    char line[200];
    std::snprintf(line, sizeof line, "record seed %ld clock %" PRId64 " size %dx%d resources %s language %d",
                  h.seed, h.clock, h.width, h.height, h.resources.c_str(), h.language);
    return line;
}

bool parseRecordHeader(const std::string& line, RecordHeader* header, std::string* error) {
    const std::vector<std::string> w = splitWords(line);
    const char* form = "record wants: seed N clock EPOCH size WxH resources 512|1024 language L";
    if (w.size() != 11 || w[0] != "record" || w[1] != "seed" || w[3] != "clock" || w[5] != "size" ||
        w[7] != "resources" || w[9] != "language") {
        *error = form;
        return false;
    }
    RecordHeader h;
    long long seed = 0, clock = 0, width = 0, height = 0, language = 0;
    // The size splits at its first 'x': "1024x768" gives 1024 and 768, while "800x600x2" leaves
    // "600x2", which wholeNumber refuses. The npos test comes before the substr calls, since npos
    // + 1 wraps to 0.
    const std::size_t x = w[6].find('x');
    if (!wholeNumber(w[2], LONG_MIN, LONG_MAX, &seed) || !wholeNumber(w[4], 0, INT64_MAX, &clock) ||
        x == std::string::npos || !wholeNumber(w[6].substr(0, x), 1, 16384, &width) ||
        !wholeNumber(w[6].substr(x + 1), 1, 16384, &height) || (w[8] != "512" && w[8] != "1024") ||
        !wholeNumber(w[10], INT32_MIN, INT32_MAX, &language)) {
        *error = form;
        return false;
    }
    // The ranges checked above make these casts lossless, and *header is written only once every
    // field has passed.
    h.seed = long(seed);
    h.clock = clock;
    h.width = int(width);
    h.height = int(height);
    h.resources = w[8];
    h.language = int(language);
    *header = h;
    return true;
}

bool findRecordHeader(const std::string& script, RecordHeader* header) {
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = splitWords(line);
        if (words.empty() || words[0][0] == '#') continue;
        std::string error;
        // The first line that is neither blank nor a comment decides, so a record line further
        // down is not found.
        return parseRecordHeader(line, header, &error);
    }
    return false;
}

}  // namespace desktop
