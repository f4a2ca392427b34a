#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "nubrix/ReplyParsers.h"

using namespace Nubrix;

TEST(ReplyParsers, DecimalTextsReadAsAtoiWithoutOverflow) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"12", 12},
                 {" 7x", 7},
                 {"-3", -3},
                 {"+4", 4},
                 {"abc", 0},
                 {"", 0},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN},
                 {"2147483647", INT_MAX},
                 {"-2147483648", INT_MIN}};
    for (const Case& c : cases) EXPECT_EQ(c.value, leadingInt(c.text)) << c.text;
}

TEST(ReplyParsers, CutsKeepWholeUtf8Characters) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string kept;
    } cases[] = {{"abc", 2, "ab"},
                 {"a\xc3\xa9", 2, "a"},
                 {"a\xc3\xa9"
                  "b",
                  3, "a\xc3\xa9"},
                 {"\xe0\xb8\xaa\xe0\xb8\xa7", 5, "\xe0\xb8\xaa"},
                 {"short", 99, "short"}};
    for (const Case& c : cases) EXPECT_EQ(c.kept, cutText(c.text, c.max)) << c.text;
}

// Outside bytes of any shape: deep nesting costs no stack, a body without its terminating zero is read
// only within its size, and what goes to the log cannot forge a line of its own.
TEST(ReplyParsers, HostileBodiesAreRefusedCleanly) {
    std::string deep(1000000, '[');
    EXPECT_FALSE(readEventsReply(deep.data(), deep.size()).ok);
    EXPECT_FALSE(readScoreReply(deep.data(), deep.size()).ok);

    const char unterminated[] = {'[', '{', '}', ']', 'x'};
    EventsReply events = readEventsReply(unterminated, 4);  // the 'x' is outside the body
    EXPECT_TRUE(events.ok);
    EXPECT_EQ(1u, events.elements.size());

    EXPECT_FALSE(readRankReply(nullptr, 10).ok);
    EXPECT_EQ("a?b?c...", printableForLog("a\nb\rc and more", 5 + 2, 5));

    const std::string numberName = R"({"data":{"game":"g","displayname":7,"devicename":"d"}})";
    ScoreReply score = readScoreReply(numberName.data(), numberName.size());
    EXPECT_TRUE(score.ok);  // a number where a text is meant is read as its digits
    EXPECT_EQ("7", score.displayName);
    const std::string noName = R"({"data":{"game":"g","devicename":"d"}})";
    ScoreReply missing = readScoreReply(noName.data(), noName.size());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(std::string::npos, missing.error.find("displayname"));
    const std::string longParam = "{\"param\":\"" + std::string(700, 'p') + "\"}";
    EXPECT_EQ(std::string(499, 'p'), readRedeemReply(longParam.data(), longParam.size()).param);
}
