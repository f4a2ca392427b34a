// Request parameters are decoded and checked where they enter.
#include <gtest/gtest.h>

#include "services/server/Fields.h"

namespace services {
namespace {

TEST(Fields, ParsesAndRefusesWithAReason) {
    // key and value are looked at only in rows with ok set, so the refused rows leave them blank.
    struct Case {
        const char* text;
        bool ok;
        const char* key;
        const char* value;
    };
    // Empty pieces between ampersands are skipped, so a=1&&b=2& still gives b = 2. The refused
    // rows are a cut-off escape, an escape that is not hex, a key given twice, a key with no name
    // and a zero byte inside a key.
    const Case cases[] = {
        {"a=1&b=two", true, "b", "two"},
        {"name=Ann+Lee", true, "name", "Ann Lee"},
        {"name=Ann%20Lee%21", true, "name", "Ann Lee!"},
        {"name=%e0%b8%81", true, "name", "\xe0\xb8\x81"},  // lower-case hex, as the clients' urlEncode writes
        {"empty=&x=1", true, "empty", ""},
        {"flag&x=1", true, "flag", ""},
        {"a=1&&b=2&", true, "b", "2"},
        {"a=%2", false, "", ""},
        {"a=%zz", false, "", ""},
        {"a=1&a=2", false, "", ""},
        {"=1", false, "", ""},
        {"a%00b=1", false, "", ""},
    };
    for (const Case& c : cases) {
        Fields f = Fields::parse(c.text);
        EXPECT_EQ(f.ok(), c.ok) << c.text << ": " << f.error();
        if (c.ok) {
            EXPECT_EQ(f.text(c.key, 0, 100), c.value) << c.text;
        }
    }
    EXPECT_FALSE(Fields::parse(std::string(Fields::kMaxText + 1, 'a')).ok());
    std::string many;
    // The <= makes one pair more than the limit. The keys k0, k1 and so on differ, so the refusal
    // cannot come from a repeated key.
    for (size_t i = 0; i <= Fields::kMaxPairs; ++i) many += "k" + std::to_string(i) + "=1&";
    EXPECT_FALSE(Fields::parse(many).ok());
}

TEST(Fields, TypedReadersCheckLengthTextAndRange) {
    Fields f =
        Fields::parse("n=42&neg=-7&big=99999999999&word=4x&flag=1&bad=2&nl=a%0Ab&c1=%C2%85&long=abcdef");
    // Parsing accepts this text although some values are unfit: they are judged only when a typed
    // reader asks for them.
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.integer("n", 0, 100), 42);
    EXPECT_EQ(f.integer("neg", -10, 10), -7);
    EXPECT_TRUE(f.flag("flag"));
    EXPECT_EQ(f.text("long", 1, 6), "abcdef");
    EXPECT_TRUE(f.ok());
    EXPECT_FALSE(f.flag("absent", false, false));
    EXPECT_TRUE(f.ok()) << "an optional field may be absent";

    const char* failing[] = {"big", "word", "bad", "nl", "c1", "long", "missing"};
    for (const char* key : failing) {
        // Parsed anew for each key, because a failed read leaves ok() false and would hide whether
        // the next one fails.
        Fields g = Fields::parse("n=42&big=99999999999&word=4x&bad=2&nl=a%0Ab&c1=%C2%85&long=abcdef");
        std::string k = key;
        // 99999999999 is above INT32_MAX, 2147483647, so it fails even with the widest range.
        if (k == "big" || k == "word") g.integer(k, INT32_MIN, INT32_MAX);
        if (k == "bad") g.flag(k);
        // %0A decodes to a line feed and %C2%85 to U+0085, a control character written in UTF-8.
        if (k == "nl" || k == "c1" || k == "missing") g.text(k, 0, 100);
        // Six letters against a limit of five; the same value passes above with a limit of six.
        if (k == "long") g.text(k, 1, 5);
        EXPECT_FALSE(g.ok()) << key;
        EXPECT_NE(g.error().find(k), std::string::npos) << g.error();
    }
}

}  // namespace
}  // namespace services
