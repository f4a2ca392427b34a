// Wrapping Thai between words: a Thai phrase in a narrow box breaks at the word boundaries of libthai's
// dictionary and never inside a word; spaces, Latin and digits break as before; and without the
// dictionary Thai falls back to breaking between whole letters.
#include <gtest/gtest.h>

#include <thai/thbrk.h>
#include <thai/thwchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/nodes/FontMetrics.h"
#include "engine/nodes/LineBreaks.h"

using namespace engine;

namespace {

// The fixed-advance measure: every code point 6 wide, so a box of 6 x n holds n code points.
float codePointWidth(const std::string& s) {
    return 6.0f * float(utf8::length(s));
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += p;
    return out;
}

// The words libthai itself finds in an all-Thai UTF-8 text, through its other entry point (inserting a
// delimiter into TIS-620 text), so the word tables below are checked against the library, not against
// the code under test.
std::vector<std::string> libthaiWords(const std::string& thai) {
    std::vector<thchar_t> tis;
    for (const std::string& cp : utf8::split(thai)) {
        const auto b = [&](std::size_t k) { return unsigned(static_cast<unsigned char>(cp[k])); };
        tis.push_back(th_uni2tis(thwchar_t((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F))));
    }
    tis.push_back(0);
    ThBrk* brk = th_brk_new(nullptr);
    if (!brk) return {};
    std::vector<thchar_t> out(tis.size() * 2 + 1);
    th_brk_insert_breaks(brk, tis.data(), out.data(), out.size(), "|");
    th_brk_delete(brk);
    std::vector<std::string> words(1);
    for (std::size_t i = 0; out[i] != 0; ++i) {
        if (out[i] == '|') {
            words.emplace_back();
            continue;
        }
        const unsigned c = unsigned(th_tis2uni(out[i]));
        words.back() += char(0xE0 | (c >> 12));
        words.back() += char(0x80 | ((c >> 6) & 0x3F));
        words.back() += char(0x80 | (c & 0x3F));
    }
    return words;
}

struct ThaiPhrase {
    const char* name;
    std::vector<std::string> words;  // as libthai splits the phrase
};

const std::vector<ThaiPhrase>& thaiPhrases() {
    static const std::vector<ThaiPhrase> phrases = {
        // The item description whose card split "ทันที" (at once) after its first syllable.
        {"ultimate now", {"ปล่อย", "ท่า", "ไม้ตาย", "ทันที"}},
        {"charge on kills", {"ชาร์จ", "พลัง", "เมื่อ", "กำจัด", "ศัตรู"}},
        {"guard the home", {"ป้องกัน", "บ้าน", "จาก", "ศัตรู"}},
        {"heal to full", {"ฟื้น", "พลัง", "ชีวิต", "จน", "เต็ม"}},
    };
    return phrases;
}

}  // namespace

TEST(ThaiWordBreaks, WordTablesAreWhatLibthaiSays) {
    ASSERT_TRUE(ThaiWordBreaker::shared().available());
    for (const ThaiPhrase& phrase : thaiPhrases()) {
        EXPECT_EQ(libthaiWords(join(phrase.words)), phrase.words) << phrase.name;
        std::vector<std::size_t> expected;
        std::size_t at = 0;
        for (std::size_t w = 0; w + 1 < phrase.words.size(); ++w)
            expected.push_back(at += phrase.words[w].size());
        EXPECT_EQ(ThaiWordBreaker::shared().wordBoundaries(join(phrase.words)), expected) << phrase.name;
    }
}

TEST(ThaiWordBreaks, NarrowBoxesBreakBetweenWordsNeverInsideThem) {
    for (const ThaiPhrase& phrase : thaiPhrases()) {
        const std::string text = join(phrase.words);
        std::size_t longest = 0;
        std::vector<std::size_t> boundaries;
        for (const std::string& w : phrase.words) {
            longest = std::max(longest, utf8::length(w));
            boundaries.push_back((boundaries.empty() ? 0 : boundaries.back()) + w.size());
        }
        // Every box that holds the longest word, up to one that holds the whole phrase.
        for (std::size_t fits = longest; fits <= utf8::length(text); ++fits) {
            const float width = 6.0f * float(fits);
            const std::vector<std::string> lines = layoutLines(text, width, codePointWidth);
            ASSERT_EQ(join(lines), text) << phrase.name << " in " << fits;
            std::size_t at = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_LE(codePointWidth(lines[i]), width)
                    << phrase.name << " in " << fits << ": " << lines[i];
                at += lines[i].size();
                const auto boundary = std::find(boundaries.begin(), boundaries.end(), at);
                EXPECT_TRUE(boundary != boundaries.end())
                    << phrase.name << " in " << fits << " breaks inside a word after \"" << lines[i] << "\"";
                // Greedy: the next word would not have fitted on this line.
                if (boundary != boundaries.end() && i + 1 < lines.size()) {
                    const std::string& nextWord =
                        phrase.words[std::size_t(boundary - boundaries.begin()) + 1];
                    EXPECT_GT(codePointWidth(lines[i] + nextWord), width) << phrase.name << " in " << fits;
                }
            }
        }
    }
}

TEST(ThaiWordBreaks, LayoutOfTheItemDescriptionAndMixedText) {
    struct Case {
        const char* text;
        std::size_t fits;  // code points per line
        std::vector<std::string> lines;
    } cases[] = {
        // 19 code points; a box of 10 used to give "ปล่อยท่า" / "ไม้ตายทัน" / "ที".
        {"ปล่อยท่าไม้ตายทันที", 10, {"ปล่อยท่า", "ไม้ตาย", "ทันที"}},
        {"ปล่อยท่าไม้ตายทันที", 14, {"ปล่อยท่าไม้ตาย", "ทันที"}},
        // Spaces still break and are dropped at the break; digits and Latin next to Thai stay with it.
        {"ใช้ 50 เหรียญเพื่อซื้อไอเทม", 12, {"ใช้ 50", "เหรียญเพื่อ", "ซื้อไอเทม"}},
        {"HP100หน่วยเลือด", 10, {"HP100หน่วย", "เลือด"}},
        {"HP100หน่วยเลือด", 9, {"HP100หน่ว", "ยเลือด"}},  // the Latin-led word is wider than the box
        {"ท่าไม้ตาย: Meteor x3", 8, {"ท่า", "ไม้ตาย:", "Meteor", "x3"}},
        // A Thai word wider than its box still splits between whole letters.
        {"ศัตรู", 4, {"ศัต", "รู"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layoutLines(c.text, 6.0f * float(c.fits), codePointWidth), c.lines)
            << c.text << " in " << c.fits;
    }
}

TEST(LineBreakOpportunities, SpacesAndThaiWordsOnly) {
    struct Case {
        std::string text;
        std::vector<std::size_t> breaks;
    } cases[] = {
        {"", {}},
        {"wave", {}},
        {"the quick  fox", {3, 4, 9, 11}},
        {" lead", {1}},
        {"HP100หน่วยเลือด", {20}},           // only inside the Thai run, after "หน่วย"
        {"ใช้ 50 เหรียญ", {9, 10, 12, 13}},  // one-word Thai runs have nothing inside them
        // A broken sequence is one byte of its own and ends the Thai run it cuts.
        {"ปล่อยท่า\xE0\xB8ทันที", {15}},
    };
    for (const Case& c : cases) EXPECT_EQ(lineBreakOpportunities(c.text), c.breaks) << c.text;
}

TEST(ThaiWordBreaks, WithoutTheDictionaryThaiBreaksBetweenLetters) {
    std::vector<std::string> logged;
    setLogSink([&](const std::string& line) { logged.push_back(line); });
    setLogToStderr(false);
    const ThaiWordBreaker missing("/nonexistent/thbrk.tri");
    setLogToStderr(true);
    setLogSink(nullptr);
    EXPECT_FALSE(missing.available());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Thai word dictionary"), std::string::npos) << logged[0];

    EXPECT_TRUE(missing.wordBoundaries("ปล่อยท่าไม้ตายทันที").empty());
    EXPECT_EQ(lineBreakOpportunities("ใช้ 50 เหรียญเพื่อ", missing), (std::vector<std::size_t>{9, 10, 12, 13}));
    EXPECT_EQ(layoutLines("ปล่อยท่าไม้ตายทันที", 60, codePointWidth, missing),
              (std::vector<std::string>{"ปล่อยท่า", "ไม้ตายทัน", "ที"}));
    EXPECT_EQ(layoutLines("the quick brown fox", 60, codePointWidth, missing),
              (std::vector<std::string>{"the quick", "brown fox"}));
}

TEST(Utf8CodePoints, DecodesEachSequenceLengthAndMalformedBytesAsThemselves) {
    struct Case {
        std::string text;
        std::size_t at;
        char32_t expected;
    } cases[] = {
        {"A", 0, U'A'},
        {"\xC3\xA9", 0, U'\u00E9'},
        {"x\xE0\xB8\x81", 1, U'\u0E01'},
        {"\xF0\x9F\x98\x80", 0, U'\U0001F600'},
        {"\xE0\xB8", 0, char32_t(0xE0)},  // truncated
        {"\x80", 0, char32_t(0x80)},      // lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(utf8::codePointAt(c.text, c.at), c.expected) << c.text;
}
