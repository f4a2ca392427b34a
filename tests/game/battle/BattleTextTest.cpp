/*
 * Checks that a battle text is filled only when its conversions match the numbers given, and that
 * a missing key falls back to the format passed in the call.
 */
#include <gtest/gtest.h>

#include "battle/BattleText.h"

namespace {

TEST(BattleText, FillsOnlyFormatsWhoseConversionsAreTheNumbersGiven) {
    struct Case {
        const char* format;
        std::initializer_list<long> numbers;
        bool filled;
        const char* text;
    };
    // A matching count is not enough: "%n" and the width 999999 are refused although each gets one
    // number.
    const Case cases[] = {
        {"Wave %d", {3}, true, "Wave 3"},      {"%d/%d", {4, 10}, true, "4/10"},
        {"Lv.%i", {7}, true, "Lv.7"},          {"%02d left", {5}, true, "05 left"},
        {"100%% done", {}, true, "100% done"}, {"Boss!", {}, true, "Boss!"},
        {"Wave %s", {3}, false, ""},           {"%d/%d", {4}, false, ""},
        {"Wave %d", {3, 4}, false, ""},        {"%n", {1}, false, ""},
        {"%999999d", {1}, false, ""},          {"cut %", {1}, false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        // The format is streamed so that a failure names its row.
        EXPECT_EQ(BattleText::fillInts(c.format, c.numbers, &out), c.filled) << c.format;
        if (c.filled) {
            EXPECT_EQ(out, c.text) << c.format;
        }
    }
}

TEST(BattleText, AMissingOrMismatchedTextFallsBackToTheGamesOwnFormat) {
    // No table is loaded in this test: every key is missing.
    EXPECT_EQ(BattleText::format("no_such_key", "Wave %d", {12}), "Wave 12");
    EXPECT_EQ(BattleText::plain("no_such_key", "Boss!"), "Boss!");
}

}  // namespace
