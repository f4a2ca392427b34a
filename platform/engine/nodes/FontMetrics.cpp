#include "engine/nodes/FontMetrics.h"

#include <algorithm>

#include "engine/core/Utf8.h"
#include "engine/nodes/LineBreaks.h"

namespace engine {

namespace {
std::shared_ptr<const FontMetrics>& installed() {
    static std::shared_ptr<const FontMetrics> metrics;
    return metrics;
}

// Breaks one paragraph (no "\n") into lines no wider than wrapWidth where possible. Spaces at a break are
// dropped, so a wrapped line neither starts nor ends with them.
void wrapParagraph(const std::string& paragraph, float wrapWidth,
                   const std::function<float(const std::string&)>& widthOf, const ThaiWordBreaker& thai,
                   std::vector<std::string>* out) {
    std::string line;
    bool wrapped = false;
    auto pushLine = [&]() {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out->push_back(line);
        line.clear();
        wrapped = true;
    };
    // Tokens run from one break opportunity to the next: a run of spaces, a word, or a Thai word.
    const std::vector<std::size_t> breaks = lineBreakOpportunities(paragraph, thai);
    std::size_t i = 0;
    for (std::size_t next = 0; i < paragraph.size(); ++next) {
        const std::size_t end = next < breaks.size() ? breaks[next] : paragraph.size();
        const bool space = paragraph[i] == ' ';
        std::string token = paragraph.substr(i, end - i);
        i = end;
        if (space) {
            if (line.empty() && wrapped) continue;
            if (widthOf(line + token) <= wrapWidth)
                line += token;
            else
                pushLine();
            continue;
        }
        if (!line.empty() && widthOf(line + token) > wrapWidth) pushLine();
        line += token;
        // A single word wider than the box breaks between code points, but not inside a letter with its
        // vowels and marks; a letter wider than the box on its own stays whole.
        while (widthOf(line) > wrapWidth && utf8::length(line) > 1) {
            const std::vector<std::string> cps = utf8::split(line);
            std::size_t count = 0, bytes = 0;
            while (count < cps.size() &&
                   (count == 0 || widthOf(line.substr(0, bytes + cps[count].size())) <= wrapWidth))
                bytes += cps[count++].size();
            auto splitsLetter = [&](std::size_t at) {
                return at < cps.size() &&
                       keepsTogether(utf8::codePointAt(cps[at - 1], 0), utf8::codePointAt(cps[at], 0));
            };
            std::size_t cut = count, cutBytes = bytes;
            while (cut > 1 && splitsLetter(cut)) cutBytes -= cps[--cut].size();
            if (splitsLetter(cut)) {
                // Nothing before fits whole: keep the first letter together and let it overflow.
                cut = count, cutBytes = bytes;
                while (splitsLetter(cut)) cutBytes += cps[cut++].size();
            }
            if (cut >= cps.size()) break;
            std::string head = line.substr(0, cutBytes);
            std::string rest = line.substr(head.size());
            line = head;
            pushLine();
            line = rest;
        }
    }
    if (wrapped) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.empty()) return;  // the break already ended the paragraph
    }
    out->push_back(line);
}
}  // namespace

void FontMetrics::install(std::shared_ptr<const FontMetrics> metrics) {
    installed() = std::move(metrics);
}

const FontMetrics& FontMetrics::current() {
    static const FixedAdvanceMetrics fallback;
    return installed() ? *installed() : fallback;
}

std::vector<std::string> layoutLines(const std::string& text, float wrapWidth,
                                     const std::function<float(const std::string&)>& widthOf,
                                     const ThaiWordBreaker& thai) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t newline = text.find('\n', start);
        std::string paragraph =
            text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        if (wrapWidth > 0)
            wrapParagraph(paragraph, wrapWidth, widthOf, thai, &lines);
        else
            lines.push_back(paragraph);
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
    return lines;
}

TextLayout FixedAdvanceMetrics::measure(const std::string& text, const TextStyle& style) const {
    // Divided after multiplying so that whole sizes give exact widths (10 x 0.6 is not 6 in float).
    float advance = style.fontSize * 6.0f / 10.0f;
    auto widthOf = [advance](const std::string& s) { return advance * float(utf8::length(s)); };
    TextLayout layout;
    layout.lines = layoutLines(text, style.wrapWidth, widthOf);
    layout.lineHeight = style.fontSize * 12.0f / 10.0f;
    float widest = 0;
    for (const std::string& line : layout.lines) {
        layout.lineWidths.push_back(widthOf(line));
        widest = std::max(widest, layout.lineWidths.back());
    }
    // An empty text has no lines to show and no size.
    if (text.empty()) {
        layout.size = Size(0, 0);
    } else {
        layout.size = Size(widest, layout.lineHeight * float(layout.lines.size()));
    }
    return layout;
}

}  // namespace engine
