/*
 * Checks the conversion between Value trees and property list XML in both directions, in memory
 * and through files. everyType() builds one tree of awkward values, which the round-trip,
 * DictWriter and file tests share, while parseText() and wrap() feed hand-written XML to the
 * parser. Bad input must give a null Value and one log line, so the failure tests keep a
 * LogCapture alive around the call and count its lines. The file tests point the shared FileUtils
 * at a temporary folder first, because relative names are looked up through it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;
namespace plist = engine::plist;
using servicestest::LogCapture;
using servicestest::TempFolder;

namespace {

// Passes the length explicitly, so text with NUL bytes reaches the parser whole. The second
// argument is only a label for log lines; no file of that name is opened.
Value parseText(const std::string& text, const std::string& what = "test") {
    return plist::parse(text.data(), text.size(), what);
}

// Inserts the body unescaped, so that tests can also build broken markup with it.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

Value everyType() {
    ValueDict inner;
    // Added before "alpha" on purpose: a writer or reader that sorted its keys would change this
    // order.
    inner.set("zeta", Value(1));
    inner.set("alpha", Value(ValueArray{Value(true), Value(false), Value(ValueArray{})}));
    inner.set("empty", Value(ValueDict{}));
    ValueDict root;
    // This is -(2^53 + 1), which a double cannot hold, so it comes back changed if an integer
    // passes through floating point.
    root.set("int", Value(int64_t(-9007199254740993LL)));
    // 0.1 has no exact binary form, so the writer must print enough digits for the same double to
    // be read back.
    root.set("real", Value(0.1));
    root.set("tiny", Value(-2.5e-300));
    // XML parsers turn a raw CR LF into a single LF, so the CR survives only if the writer escapes
    // it. The text also covers the markup characters and UTF-8 sequences of two and four bytes.
    root.set("text", Value("a < b & c > d \"quoted\" 'single' \r\n\ttab unicode \xc3\xa9 \xf0\x9f\x98\x80"));
    // A string of nothing but white space must not be trimmed away as layout.
    root.set("blank", Value(" "));
    root.set("", Value("empty key"));
    root.set("key <&>", Value(ValueArray{Value(1), Value("two"), Value(3.5), Value(inner)}));
    root.set("yes", Value(true));
    root.set("no", Value(false));
    return Value(root);
}

}  // namespace

TEST(PropertyList, SerializedValuesReadBackIdentical) {
    Value original = everyType();
    std::string text = plist::serialize(original);
    Value back = parseText(text);
    EXPECT_EQ(back, original) << text;
    // Keys keep their order, not a sorted one.
    ASSERT_TRUE(back.isDict());
    EXPECT_EQ(back.asDict().entries().front().first, "int");
    EXPECT_EQ(back["key <&>"].at(3).asDict().entries().front().first, "zeta");
}

TEST(PropertyList, ReadsDatesDataAndCommonLayout) {
    Value v = parseText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//X//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <!-- a comment -->\n"
        "  <key>when</key> <date>2013-04-01T10:00:00Z</date>\n"
        "  <key>blob</key> <data>\n    AAEC\n    AwQ=\n  </data>\n"
        "  <key>cdata</key> <string><![CDATA[<raw> & text]]></string>\n"
        "  <key>n</key> <integer> 42 </integer>\n"
        "  <key>r</key> <real>1e3</real>\n"
        "  <key>n</key> <integer>7</integer>\n"
        "</dict>\n</plist>\n");
    ASSERT_TRUE(v.isDict());
    // Dates have no type of their own here: the text is kept as a string.
    EXPECT_EQ(v["when"], Value("2013-04-01T10:00:00Z"));
    // Data stays base64 text, with the line breaks and indentation between its pieces removed.
    EXPECT_EQ(v["blob"], Value("AAECAwQ="));
    // Within CDATA the angle brackets and the ampersand are plain text, not markup.
    EXPECT_EQ(v["cdata"], Value("<raw> & text"));
    EXPECT_EQ(v["r"], Value(1000.0));
    // A repeated key replaces the earlier value where it stood.
    EXPECT_EQ(v["n"], Value(7));
    // Six pairs were read, but "n" occurs twice.
    EXPECT_EQ(v.asDict().size(), 5u);
    // The order is when, blob, cdata, n, r: "n" keeps its first position although its value came
    // last.
    EXPECT_EQ(v.asDict().entries()[3].first, "n");
}

TEST(PropertyList, ReadsUtf8WithBomAndUtf16) {
    const std::string body = wrap("<string>\xc3\xa9t\xc3\xa9</string>");
    EXPECT_EQ(parseText("\xef\xbb\xbf" + body), Value("\xc3\xa9t\xc3\xa9"));
    // The same text in UTF-16 little-endian with its byte-order mark.
    std::string utf16 = "\xff\xfe";
    // Widens each ASCII byte to two bytes, low byte first. This shortcut suffices because the
    // accented letter is the only other character in the body.
    for (std::size_t i = 0; i < body.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        if (c == 0xc3) {  // both accented letters are U+00E9
            utf16 += '\xe9';
            utf16 += '\0';
            // Skips the second UTF-8 byte, since the pair became one UTF-16 unit.
            ++i;
        } else {
            utf16 += static_cast<char>(c);
            utf16 += '\0';
        }
    }
    EXPECT_EQ(parseText(utf16), Value("\xc3\xa9t\xc3\xa9"));
}

TEST(PropertyList, NullSerializesAsEmptyDict) {
    // Property lists have no null element, so null is the one value here that does not come back
    // as itself.
    EXPECT_EQ(parseText(plist::serialize(Value())), Value(ValueDict{}));
}

TEST(PropertyList, DictWriterWritesWhatSerializeWrites) {
    Value original = everyType();
    plist::DictWriter writer;
    // Adds the entries in their stored order, because the outputs are compared as text and a
    // different order would fail.
    for (const auto& entry : original.asDict()) writer.add(entry.first, entry.second);
    EXPECT_EQ(writer.finish(), plist::serialize(original));
    // Reusable after finish, and empty when given nothing.
    EXPECT_EQ(writer.finish(), plist::serialize(Value(ValueDict{})));
}

TEST(PropertyList, MalformedInputGivesNullAndOneLogLineNamingIt) {
    std::string deep;
    // A parser that recursed without a limit could run out of stack here. The limit must lie below
    // 5000 but above the 100 levels that a later test expects to be read.
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    // The explicit length is needed because the text starts with a NUL, where construction from a
    // plain C string would stop.
    const std::string garbage("\x00\xff\xfe<\x01\x02plist\x00>", 12);
    // Each case breaks one rule. The truncated text, for example, is cut at 70 characters: the
    // header takes 60, so it ends in the middle of the first key tag.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"truncated", wrap("<dict><key>a</key><integer>1</integer>").substr(0, 70)},
        {"wrong root", "<?xml version=\"1.0\"?><dict><key>a</key><string>b</string></dict>"},
        {"empty plist", wrap("")},
        {"two values", wrap("<dict/><array/>")},
        {"bad integer", wrap("<dict><key>a</key><integer>12x</integer></dict>")},
        {"empty integer", wrap("<integer></integer>")},
        {"bad real", wrap("<real>one</real>")},
        {"key without value", wrap("<dict><key>a</key></dict>")},
        {"value without key", wrap("<dict><string>a</string></dict>")},
        {"unknown element", wrap("<array><banana/></array>")},
        {"binary garbage", garbage},
        {"unclosed deep nesting", deep},
        {"closed deep nesting", wrap(deep + std::string(5000 * 8, ' '))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count below covers that case alone.
        LogCapture logs;
        Value v = parseText(c.text, "levels.plist");
        EXPECT_TRUE(v.isNull());
        // Stops here on a mismatch, because the next line indexes the first log line.
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find("levels.plist"), std::string::npos) << logs.lines()[0];
    }
}

TEST(PropertyList, IntegersBeyond64BitsAreClampedWithOneLogLineEach) {
    LogCapture logs;
    Value v = parseText(wrap("<dict><key>big</key><integer>99999999999999999999999</integer>"
                             "<key>small</key><integer>-99999999999999999999999</integer>"
                             "<key>edge</key><integer>9223372036854775807</integer></dict>"),
                        "levels.plist");
    EXPECT_EQ(v["big"], Value(INT64_MAX));
    EXPECT_EQ(v["small"], Value(INT64_MIN));
    // Exactly the largest 64-bit value: it is in range and must not be logged, which is why two
    // lines are expected for three numbers.
    EXPECT_EQ(v["edge"], Value(INT64_MAX));
    ASSERT_EQ(logs.lines().size(), 2u);
    // The message quotes the key, so a bad number can be found in a large file.
    EXPECT_NE(logs.lines()[0].find("\"big\""), std::string::npos) << logs.lines()[0];
    EXPECT_NE(logs.lines()[1].find("\"small\""), std::string::npos) << logs.lines()[1];
}

TEST(PropertyList, TextXmlCannotCarryIsWrittenAsReplacementCharacters) {
    // U+FFFD, the Unicode replacement character, in UTF-8.
    const std::string R = "\xEF\xBF\xBD";
    // A well-formed but forbidden character such as U+FFFE becomes one replacement, while bytes
    // that are not valid UTF-8 are replaced one by one. The encoded surrogate therefore gives
    // three.
    const struct {
        const char* name;
        std::string text;
        std::string readBack;
    } cases[] = {
        {"NUL", std::string("a\0b", 3), "a" + R + "b"},
        {"control characters", "\x01\x08\x0B\x0C\x1F", R + R + R + R + R},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"stray byte", "x\xFFy", "x" + R + "y"},
        {"tab, LF and CR stay", "\t\n\r", "\t\n\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ValueDict dict;
        // The same text serves as key and value, so that both are covered.
        dict.set(c.text, Value(c.text));
        Value back = parseText(plist::serialize(Value(dict)));
        ValueDict expected;
        expected.set(c.readBack, Value(c.readBack));
        EXPECT_EQ(back, Value(expected));
    }
}

TEST(PropertyList, DeepButReasonableNestingIsRead) {
    std::string open, close;
    for (int i = 0; i < 100; ++i) {
        open += "<array>";
        close += "</array>";
    }
    Value v = parseText(wrap(open + "<integer>5</integer>" + close));
    // Peels off one array per turn. The new Value is complete before v is overwritten, so the
    // element is not lost along with the array that holds it.
    for (int i = 0; i < 100; ++i) v = Value(v.at(0));
    EXPECT_EQ(v, Value(5));
}

TEST(PropertyList, FilesAreWrittenAtomicallyAndReadThroughSearchPaths) {
    TempFolder folder;
    engine::FileUtils& files = engine::FileUtils::shared();
    files.setResourceRoot(folder.path());
    files.setSearchPaths({""});
    Value original = everyType();
    ASSERT_TRUE(plist::writeFile(original, folder.file("data.plist")));
    // Nothing but the file itself is left behind.
    EXPECT_EQ(folder.list(), std::vector<std::string>{"data.plist"});
    // A bare name, found through the search path; the read after the replacement uses the full
    // path instead.
    EXPECT_EQ(plist::readFile("data.plist"), original);

    // Replacing keeps one file holding the new contents.
    ASSERT_TRUE(plist::writeFile(Value(ValueArray{Value(2)}), folder.file("data.plist")));
    EXPECT_EQ(plist::readFile(folder.file("data.plist")), Value(ValueArray{Value(2)}));
    // Still one file: replacing must not leave a temporary or backup copy behind.
    EXPECT_EQ(folder.list().size(), 1u);
}

TEST(PropertyList, MissingFileOrUnwritableFolderFailsWithOneLogLine) {
    TempFolder folder;
    engine::FileUtils::shared().setResourceRoot(folder.path());
    engine::FileUtils::shared().setSearchPaths({""});
    {
        LogCapture logs;
        EXPECT_TRUE(plist::readFile("nothing-here.plist").isNull());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find("nothing-here.plist"), std::string::npos);
    }
    {
        // The dict is never closed. The reader passes the parser's failure on without adding a log
        // line of its own.
        folder.write("broken.plist", wrap("<dict><key>a</key>"));
        LogCapture logs;
        EXPECT_TRUE(plist::readFile("broken.plist").isNull());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find("broken.plist"), std::string::npos);
    }
    {
        LogCapture logs;
        // The writer does not create missing folders; it reports failure instead.
        EXPECT_FALSE(plist::writeFile(Value(1), folder.file("no-such-folder/x.plist")));
        EXPECT_EQ(logs.lines().size(), 1u);
    }
}

// Keys that differ only in bytes a file cannot carry are one key once cleaned: the reader cleans them where
// they enter, so what it returns writes and reads back the same (a fuzzer found the writer merging them).
TEST(PropertyListRoundTrip, KeysThatCleanToTheSameTextAreOneKeyFromTheStart) {
    // The first key already holds U+FFFD, and the second has a stray byte that is cleaned to the
    // same character. The string's escape \x01c is a single byte, 0x1C, a control character that
    // XML cannot carry.
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>li\xef\xbf\xbdt</key><integer>2</integer>"
        "<key>li\xfft</key><string>b\x01c</string>"
        "</dict></plist>\n";
    engine::Value value = engine::plist::parse(file.data(), file.size(), "test");
    ASSERT_TRUE(value.isDict());
    // Once cleaned, the second key repeats the first, so one entry remains.
    ASSERT_EQ(value.asDict().size(), 1u);
    const std::string first = engine::plist::serialize(value);
    engine::Value again = engine::plist::parse(first.data(), first.size(), "copy");
    // Comparing text with text shows that the first serialization is already stable: nothing is
    // left to clean or merge on a second pass.
    EXPECT_EQ(engine::plist::serialize(again), first);
    EXPECT_EQ(again.asDict().size(), 1u);
}
