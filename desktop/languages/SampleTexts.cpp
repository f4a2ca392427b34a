#include "desktop/languages/SampleTexts.h"

#include <cctype>
#include <cstdio>

namespace desktop {

namespace {

// One conversion found in a format: where it starts and ends, and its kind.
struct Conversion {
    std::size_t begin, end;  // [begin, end) covers "%...d"
    char kind;
};

std::vector<Conversion> scan(const std::string& format, std::vector<std::size_t>* percentPairs) {
    std::vector<Conversion> found;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        const std::size_t begin = i++;
        if (i < format.size() && format[i] == '%') {
            if (percentPairs) percentPairs->push_back(begin);
            continue;
        }
        while (i < format.size() && std::string("-+ #0").find(format[i]) != std::string::npos) ++i;
        // More than three digits of width and precision in all is refused: no text needs it, it only pads.
        std::size_t digits = 0;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i, ++digits;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i, ++digits;
        }
        if (i >= format.size()) {
            found.push_back({begin, format.size(), '?'});
            break;
        }
        const char c = format[i];
        char kind = '?';
        if (c == 'd' || c == 'i')
            kind = 'd';
        else if (c == 'f' || c == 'g' || c == 'e')
            kind = 'f';
        else if (c == 's')
            kind = 's';
        if (digits > 3) kind = '?';
        found.push_back({begin, i + 1, kind});
    }
    return found;
}

}  // namespace

std::string formatConversions(const std::string& format) {
    std::string kinds;
    for (const Conversion& c : scan(format, nullptr)) kinds += c.kind;
    return kinds;
}

std::string formatText(const std::string& format, const std::vector<TextArg>& args, bool* matched) {
    std::vector<std::size_t> percentPairs;
    const std::vector<Conversion> conversions = scan(format, &percentPairs);
    bool ok = conversions.size() == args.size();
    for (std::size_t i = 0; ok && i < conversions.size(); ++i) ok = conversions[i].kind == args[i].kind;
    if (matched) *matched = ok;
    if (!ok) return format;

    // Each conversion is filled on its own with the piece of format that spells it (already checked to be
    // one of the three kinds), and the text between conversions is copied with "%%" turned into "%".
    std::string out;
    std::size_t at = 0, pair = 0;
    auto copyPlain = [&](std::size_t until) {
        while (at < until) {
            if (pair < percentPairs.size() && percentPairs[pair] == at) {
                out += '%';
                at += 2;
                ++pair;
            } else {
                out += format[at++];
            }
        }
    };
    for (std::size_t i = 0; i < conversions.size(); ++i) {
        const Conversion& c = conversions[i];
        copyPlain(c.begin);
        std::string conversion = format.substr(c.begin, c.end - c.begin);
        char buffer[128];
        int n = 0;
        if (c.kind == 'd') {
            conversion.back() = 'd';
            conversion.insert(conversion.size() - 1, "l");
            n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), args[i].number);
        } else if (c.kind == 'f') {
            n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), args[i].real);
        }
        if (c.kind == 's') {
            // Flags and width on a text are rare in the tables; the text goes in as it stands.
            out += args[i].text;
        } else if (n > 0) {
            out.append(buffer, std::size_t(n) < sizeof buffer ? std::size_t(n) : sizeof buffer - 1);
        }
        at = c.end;
    }
    copyPlain(format.size());
    return out;
}

const std::vector<SampleText>& sampleRows() {
    static const std::vector<SampleText> rows = {
        {"touch_to_start", {}},
        {"wave", {TextArg::integer(5)}},
        {"boss", {}},
        {"score", {TextArg::integer(12840)}},
        {"level", {TextArg::integer(7)}},
        {"hp_4", {TextArg::integer(86), TextArg::integer(120)}},
        {"cooldown", {TextArg::integer(120), TextArg::decimal(1.5)}},
        {"use_cocoa", {TextArg::integer(30), TextArg::string("")}, "charname_03"},
        {"skill_2", {TextArg::string("")}, "skillname_02"},
        {"no_cocoa", {}},
        {"game_end", {}},
        {"item_desc_01", {}},
    };
    return rows;
}

}  // namespace desktop
