#include <gtest/gtest.h>

#include "widgets/MXTextFormat.h"

TEST(MXTextFormat, FillsOnlyNumberSlots) {
    struct Case {
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"Wave %d", "Wave 7"},
        {"%d/%i/%ld", "7/-3/12"},
        {"100%% +%d", "100% +7"},
        {"%s and %n", "%s and %n"},     // never read as printf would
        {"%d %d %d %d", "7 -3 12 %d"},  // more slots than numbers: shown as written
        {"plain", "plain"},
        {"", ""},
        {"%", "%"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatNumbers(c.format, {7, -3, 12}), c.expected) << c.format;
    EXPECT_EQ(formatNumbers(nullptr, {1}), "");
}

TEST(MXTextFormat, TextSlotsTakeTheTextsInOrderAndNeverReadThemAsFormats) {
    struct Case {
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"Use %d cocoa to buy %s?", "Use 10 cocoa to buy Pack %d%s?"},
        {"%s: %s %s", "Pack %d%s: Two %s"},  // more text slots than texts: shown as written
        {"%s%%", "Pack %d%s%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumbersAndTexts(c.format, {10}, {"Pack %d%s", "Two"}), c.expected) << c.format;
}
