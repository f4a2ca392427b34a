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

TEST(MXTextFormat, FillsTextAndRealSlotsInOrder) {
    struct Case {
        const char* format;
        std::string expected;
    };
    // Values: "Gale", 150, 0.45.
    const Case cases[] = {
        {"Unlock %s for %d cocoa?", "Unlock Gale for 150 cocoa?"},
        {"%s %d %.1fs", "Gale 150 0.5s"},
        {"%d", "0"},            // a text in a number slot reads as 0
        {"%s %s", "Gale 150"},  // a number in a text slot is written out
        {"%s %d %f", "Gale 150 0.450000"},
        {"%.12f %s", "%.12f Gale"},  // a precision of two digits is not a slot
        {"%5d %n %x", "%5d %n %x"},  // widths and other conversions are copied as written
        {"%s %d %.1f %s", "Gale 150 0.5 %s"},
        {"%", "%"},
        {"50%% %s", "50% Gale"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatText(c.format, {"Gale", 150, 0.45}), c.expected) << c.format;
    }
    EXPECT_EQ(formatText(nullptr, {1}), "");
    EXPECT_EQ(formatText("%d %.1f", {1e300, 1e300}).substr(0, 2), "0 ");  // out of range truncates to 0
    EXPECT_EQ(formatText("%s", {static_cast<const char*>(nullptr)}), "");
}
