#include "engine/nodes/FontMetrics.h"

#include <algorithm>

#include "engine/nodes/Utf8.h"

namespace engine {

namespace {
std::shared_ptr<const FontMetrics>& installed() {
    static std::shared_ptr<const FontMetrics> metrics;
    return metrics;
}

// Breaks one paragraph (no "\n") into lines no wider than wrapWidth where possible. Spaces at a break are
// dropped, so a wrapped line neither starts nor ends with them.
void wrapParagraph(const std::string& paragraph, float wrapWidth,
                   const std::function<float(const std::string&)>& widthOf, std::vector<std::string>* out) {
    std::string line;
    bool wrapped = false;
    auto pushLine = [&]() {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out->push_back(line);
        line.clear();
        wrapped = true;
    };
    std::size_t i = 0;
    while (i < paragraph.size()) {
        // The next token: a run of spaces or a run of other code points.
        bool space = paragraph[i] == ' ';
        std::size_t end = i;
        while (end < paragraph.size() && (paragraph[end] == ' ') == space) end += utf8::sequenceLength(paragraph, end);
        std::string token = paragraph.substr(i, end - i);
        i = end;
        if (space) {
            if (line.empty() && wrapped) continue;
            if (widthOf(line + token) <= wrapWidth) line += token;
            else pushLine();
            continue;
        }
        if (!line.empty() && widthOf(line + token) > wrapWidth) pushLine();
        line += token;
        // A single word wider than the box breaks between code points.
        while (widthOf(line) > wrapWidth && utf8::length(line) > 1) {
            std::string head;
            for (const std::string& cp : utf8::split(line)) {
                if (!head.empty() && widthOf(head + cp) > wrapWidth) break;
                head += cp;
            }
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

void FontMetrics::install(std::shared_ptr<const FontMetrics> metrics) { installed() = std::move(metrics); }

const FontMetrics& FontMetrics::current() {
    static const FixedAdvanceMetrics fallback;
    return installed() ? *installed() : fallback;
}

std::vector<std::string> layoutLines(const std::string& text, float wrapWidth,
                                     const std::function<float(const std::string&)>& widthOf) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t newline = text.find('\n', start);
        std::string paragraph = text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        if (wrapWidth > 0) wrapParagraph(paragraph, wrapWidth, widthOf, &lines);
        else lines.push_back(paragraph);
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
