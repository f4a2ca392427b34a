// Wrapping the language screen's Thai texts in narrow boxes with the real font. Lines break between
// dictionary words, and only a word wider than its box is split; even then never between a consonant and the
// vowel or mark that belongs to it, so no line starts with a following vowel or a mark and none ends with a
// leading vowel.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "data/StaticText.h"
#include "engine/core/Utf8.h"
#include "engine/nodes/FontMetrics.h"
#include "engine/render/TtfText.h"
#include "engine/services/FileUtils.h"

namespace {

const char* const kBuiltResources = ZILVO_BINARY_DIR "/resources";

// The code points of a UTF-8 line (Thai letters are three bytes; the rest only needs telling apart).
std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = engine::utf8::sequenceLength(s, i);
        char32_t c = static_cast<unsigned char>(s[i]);
        if (n == 3)
            c = char32_t((c & 0x0F) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6 |
                         (static_cast<unsigned char>(s[i + 2]) & 0x3F));
        out.push_back(c);
        i += n;
    }
    return out;
}

bool belongsToThePrevious(char32_t c) {
    return c == 0x0E30 || c == 0x0E31 || (c >= 0x0E32 && c <= 0x0E3A) || c == 0x0E45 ||
           (c >= 0x0E47 && c <= 0x0E4E);
}
bool belongsToTheNext(char32_t c) {
    return c >= 0x0E40 && c <= 0x0E44;
}

TEST(ThaiWrap, NarrowBoxesBreakOnlyBetweenWholeLetters) {
    struct stat info;
    if (stat((std::string(kBuiltResources) + "/fonts/bradybun.ttf").c_str(), &info) != 0)
        GTEST_SKIP() << "no built resources in " << kBuiltResources;
    engine::FileUtils::shared().setResourceRoot(kBuiltResources);
    engine::FileUtils::shared().setSearchPaths({""});
    auto table = Nubrix::StaticText::create("static_data_th.plist");
    ASSERT_TRUE(table);
    const engine::TtfFontMetrics metrics;
    int checked = 0;
    for (const auto& entry : table->strings()) {
        for (float width = 40; width <= 240; width += 7) {
            engine::TextStyle style;
            style.fontName = "fonts/bradybun.ttf";
            style.fontSize = 18;
            style.wrapWidth = width;
            const engine::TextLayout layout = metrics.measure(entry.second, style);
            for (std::size_t i = 0; i < layout.lines.size(); ++i) {
                const std::vector<char32_t> line = codePoints(layout.lines[i]);
                if (line.empty()) continue;
                ++checked;
                if (i > 0) {
                    EXPECT_FALSE(belongsToThePrevious(line.front()))
                        << entry.first << " at width " << width << ": line " << i << " \"" << layout.lines[i]
                        << "\"";
                }
                if (i + 1 < layout.lines.size()) {
                    EXPECT_FALSE(belongsToTheNext(line.back()))
                        << entry.first << " at width " << width << ": line " << i << " \"" << layout.lines[i]
                        << "\"";
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
    engine::FontLibrary::shared().clear();
}

}  // namespace
