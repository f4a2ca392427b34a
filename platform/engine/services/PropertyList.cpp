/*
 * Converts between engine::Value trees and XML property lists. For reading, pugixml builds a
 * document and readValue() walks it recursively, with one ParseError carrying the failure reason,
 * the notes and the current key through all levels. For writing, appendValue() recurses over a
 * Value and appends text to a single string, which serialize() and DictWriter wrap in the same
 * header and footer. Text is cleaned by storableText() in both directions, so what is read matches
 * what a later write produces.
 */
#include "engine/services/PropertyList.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace plist {

namespace {

// Deeper nesting than this is refused: no real property list comes close, and it bounds the recursion.
constexpr int kMaxDepth = 256;

// One instance serves a whole parse. A reader that fails sets reason and returns false, and its
// callers pass that false up without touching it; a note, by contrast, does not stop the parse.
struct ParseError {
    std::string reason;
    // Values that were read, but not as written (see parseQuietly()), and the key being read.
    std::vector<std::string>* notes = nullptr;
    // The dict key begun last, so items of an array are noted under the key that was read before
    // them. It stays empty when no dict encloses the value.
    std::string key;
};

// All text of an element (character data and CDATA sections), as the XML parser decoded it.
// An element's text as the writer would write it again (storableText): a file's ill-formed bytes are
// cleaned where they enter, so two keys that differ only in them are one key here as in every file written.
std::string textOf(const pugi::xml_node& element) {
    std::string text;
    // Text before, inside and after a CDATA section sits in separate nodes, so the pieces are
    // joined; child elements are passed over.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return storableText(text);
}

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    // Without this test, all-blank text would call substr() with npos, which throws. Callers get
    // an empty string instead, which the number readers refuse.
    if (first == std::string::npos) return std::string();
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Filters out comments and blank text between elements. A key element passes too, so a key
// directly followed by another key fails in readValue() as an unknown element.
bool isValueElement(const pugi::xml_node& node) {
    return node.type() == pugi::node_element;
}

bool readValue(const pugi::xml_node& element, int depth, Value& out, ParseError& error);

bool readInteger(const pugi::xml_node& element, Value& out, ParseError& error) {
    std::string text = trimmed(textOf(element));
    if (text.empty()) {
        error.reason = "empty <integer>";
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // otherwise produce a false note.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a decimal number: "abc" leaves end at the start, and "12px" or "0x10"
    // leaves it on a letter.
    if (end == text.c_str() || *end != '\0') {
        error.reason = "bad <integer> \"" + text.substr(0, 40) + "\"";
        return false;
    }
    // strtoll has already clamped the number to the 64-bit range; one such value costs only itself.
    if (errno == ERANGE && error.notes) {
        // For example, 9223372036854775808 is noted and read as 9223372036854775807. With no notes
        // list the clamping goes unreported.
        error.notes->push_back(format(
            "the <integer> of \"%s\" is beyond the 64-bit range (\"%s...\"); read as %lld",
            utf8::truncate(utf8::sanitized(error.key), 60).c_str(), text.substr(0, 24).c_str(), number));
    }
    out = Value(static_cast<int64_t>(number));
    return true;
}

bool readReal(const pugi::xml_node& element, Value& out, ParseError& error) {
    std::string text = trimmed(textOf(element));
    char* end = nullptr;
    double number = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // end is still null when the text is empty, so the empty test has to come before the one that
    // dereferences it. Because strtod accepts "nan", "inf" and "-inf", what realText() writes for
    // those reads back.
    if (text.empty() || end == text.c_str() || *end != '\0') {
        error.reason = "bad <real> \"" + text.substr(0, 40) + "\"";
        return false;
    }
    out = Value(number);
    return true;
}

bool readArray(const pugi::xml_node& element, int depth, Value& out, ParseError& error) {
    ValueArray items;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (!isValueElement(child)) continue;
        Value item;
        // One bad item fails the entire array, and with it the whole parse; out is assigned only
        // after every item has been read.
        if (!readValue(child, depth + 1, item, error)) return false;
        items.push_back(std::move(item));
    }
    out = Value(std::move(items));
    return true;
}

bool readDict(const pugi::xml_node& element, int depth, Value& out, ParseError& error) {
    ValueDict entries;
    pugi::xml_node child = element.first_child();
    while (child) {
        if (!isValueElement(child)) {
            child = child.next_sibling();
            continue;
        }
        if (std::string(child.name()) != "key") {
            error.reason = std::string("<") + child.name() + "> where a <key> belongs in a <dict>";
            return false;
        }
        // Keys are not trimmed, so blanks around a key's text are part of it.
        std::string key = textOf(child);
        pugi::xml_node valueNode = child.next_sibling();
        while (valueNode && !isValueElement(valueNode)) valueNode = valueNode.next_sibling();
        if (!valueNode) {
            error.reason = "key \"" + key.substr(0, 40) + "\" has no value";
            return false;
        }
        Value value;
        // Set before the value is read, so that a note made by readInteger() can name it.
        error.key = key;
        if (!readValue(valueNode, depth + 1, value, error)) return false;
        entries.set(key, std::move(value));
        // Continues after the value, not after the key; otherwise the value element would be taken
        // for the next key.
        child = valueNode.next_sibling();
    }
    out = Value(std::move(entries));
    return true;
}

// Chooses the reader by element name. The top value has depth 1 and leaves count as well, so a
// string inside 255 nested arrays is accepted at depth 256 and one level more is refused.
bool readValue(const pugi::xml_node& element, int depth, Value& out, ParseError& error) {
    if (depth > kMaxDepth) {
        error.reason = "nested too deeply";
        return false;
    }
    std::string name = element.name();
    if (name == "dict") return readDict(element, depth, out, error);
    if (name == "array") return readArray(element, depth, out, error);
    if (name == "string") {
        out = Value(textOf(element));
        return true;
    }
    if (name == "integer") return readInteger(element, out, error);
    if (name == "real") return readReal(element, out, error);
    if (name == "true" || name == "false") {
        out = Value(name == "true");
        return true;
    }
    // The date is neither checked nor converted. Since it becomes a String, writing it again gives
    // a string element.
    if (name == "date") {
        out = Value(trimmed(textOf(element)));
        return true;
    }
    if (name == "data") {
        // Base64 is commonly wrapped over lines; the value is the bare encoded text.
        std::string text = textOf(element), compact;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
        out = Value(compact);
        return true;
    }
    error.reason = "unknown element <" + name.substr(0, 40) + ">";
    return false;
}

// XML text for character data: markup characters as entities, CR as a character reference (an XML reader
// would turn a raw one into LF), so text round-trips exactly. What XML 1.0 cannot carry at all, even as a
// reference (control characters, U+FFFE, U+FFFF, ill-formed UTF-8), is written as U+FFFD: every file written
// here is one that a standard reader accepts.
void appendEscaped(std::string& out, const std::string& raw) {
    const std::string text = storableText(raw);
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // All four are ASCII, and the bytes of a multi-byte UTF-8 sequence are 0x80 or above, so a
        // bytewise scan cannot split a character.
        const char* entity = c == '&'    ? "&amp;"
                             : c == '<'  ? "&lt;"
                             : c == '>'  ? "&gt;"
                             : c == '\r' ? "&#13;"
                                         : nullptr;
        if (!entity) continue;
        // run marks the start of the text not yet copied. For "a&b" this copies "a" at i = 1, the
        // entity follows, run becomes 2, and the append after the loop adds "b".
        out.append(text, run, i - run);
        out += entity;
        run = i + 1;
    }
    out.append(text, run, std::string::npos);
}

void appendIndent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth), '\t');
}

std::string realText(double number) {
    if (std::isnan(number)) return "nan";
    if (std::isinf(number)) return number > 0 ? "inf" : "-inf";
    // The shortest form that reads back to the same double.
    char buffer[40];
    // to_chars ignores the locale and writes no terminating NUL, hence the string is built up to
    // result.ptr. The longest shortest-form double takes 24 characters, so the buffer cannot
    // overflow.
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

void appendValue(std::string& out, const Value& value, int depth) {
    appendIndent(out, depth);
    switch (value.type()) {
        // Null shares the dict case and is written as an empty dict, so it reads back as a dict
        // and not as Null.
        case Value::Type::Null:
        case Value::Type::Dict: {
            const ValueDict& dict = value.asDict();
            if (dict.empty()) {
                out += "<dict/>\n";
                break;
            }
            out += "<dict>\n";
            for (const auto& entry : dict) {
                appendIndent(out, depth + 1);
                out += "<key>";
                appendEscaped(out, entry.first);
                out += "</key>\n";
                appendValue(out, entry.second, depth + 1);
            }
            appendIndent(out, depth);
            out += "</dict>\n";
            break;
        }
        case Value::Type::Array: {
            const ValueArray& array = value.asArray();
            if (array.empty()) {
                out += "<array/>\n";
                break;
            }
            out += "<array>\n";
            for (const Value& item : array) appendValue(out, item, depth + 1);
            appendIndent(out, depth);
            out += "</array>\n";
            break;
        }
        case Value::Type::Bool:
            out += value.asBool() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::Integer: {
            // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run
            // out of room.
            char buffer[32];
            std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value.asInt64());
            out += "<integer>";
            out.append(buffer, result.ptr);
            out += "</integer>\n";
            break;
        }
        case Value::Type::Real:
            out += "<real>" + realText(value.asDouble()) + "</real>\n";
            break;
        case Value::Type::String:
            out += "<string>";
            appendEscaped(out, value.asString());
            out += "</string>\n";
            break;
    }
}

}  // namespace

bool isXmlChar(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    // U+FFFD itself is allowed, so text that was already cleaned passes through storableText()
    // unchanged.
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

std::string storableText(const std::string& text, std::size_t* replaced) {
    return utf8::sanitized(text, replaced, isXmlChar);
}

// Each successful read yields a typed value, so Null means failure and error is then set;
// SettingsStore::decode() relies on this. Notes may have been added before a later element fails
// the parse.
Value parseQuietly(const char* data, std::size_t size, std::string& error, std::vector<std::string>* notes) {
    error.clear();
    if (data == nullptr || size == 0) {
        error = "it is empty";
        return Value();
    }
    pugi::xml_document document;
    // The default options drop text made only of whitespace. The extra flag keeps it where it is
    // an element's sole content, so a string of blanks survives while indentation between elements
    // is still dropped.
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result result = document.load_buffer(data, size, options, pugi::encoding_auto);
    if (!result) {
        error = format("%s at byte %lld", result.description(), static_cast<long long>(result.offset));
        return Value();
    }
    pugi::xml_node root = document.document_element();
    if (std::string(root.name()) != "plist") {
        error = format("the root element is <%s>, not <plist>", root.name());
        return Value();
    }
    pugi::xml_node top;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (!isValueElement(child)) continue;
        // The loop runs on after the first value, because a second one makes the file malformed.
        if (top) {
            error = "<plist> holds more than one value";
            return Value();
        }
        top = child;
    }
    if (!top) {
        error = "<plist> holds no value";
        return Value();
    }
    Value value;
    ParseError failure;
    failure.notes = notes;
    if (!readValue(top, 1, value, failure)) {
        error = failure.reason;
        return Value();
    }
    return value;
}

Value parse(const char* data, std::size_t size, const std::string& what) {
    std::string error;
    std::vector<std::string> notes;
    Value value = parseQuietly(data, size, error, &notes);
    if (!error.empty()) log("plist: cannot parse %s: %s", what.c_str(), error.c_str());
    for (const std::string& note : notes) log("plist: %s: %s", what.c_str(), note.c_str());
    return value;
}

Value readFile(const std::string& name) {
    std::string path = FileUtils::shared().fullPathForFilename(name);
    if (path.empty()) {
        log("plist: cannot read %s: no such file", name.c_str());
        return Value();
    }
    // If no bytes come back, parse() reports the file as empty.
    std::vector<unsigned char> bytes = FileUtils::shared().getFileData(path);
    return parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path);
}

namespace {
const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\">\n";
const char kFooter[] = "</plist>\n";
}  // namespace

std::string serialize(const Value& value) {
    std::string out = kHeader;
    appendValue(out, value, 0);
    out += kFooter;
    return out;
}

DictWriter::DictWriter() : out_(kHeader) {}

// Opening the dict waits for the first entry, so that a writer without entries can end in the
// short empty form, as serialize() does. The tab and depth 1 match what appendValue() uses for a
// dict at depth 0. Keys are not checked for duplicates; the caller supplies distinct ones, as the
// settings store does from its map.
void DictWriter::add(const std::string& key, const Value& value) {
    if (empty_) out_ += "<dict>\n";
    empty_ = false;
    out_ += "\t<key>";
    appendEscaped(out_, key);
    out_ += "</key>\n";
    appendValue(out_, value, 1);
}

std::string DictWriter::finish() {
    out_ += empty_ ? "<dict/>\n" : "</dict>\n";
    out_ += kFooter;
    std::string text = std::move(out_);
    // A moved-from string has unspecified content, so the header is put back and the writer can
    // start another document.
    out_ = kHeader;
    empty_ = true;
    return text;
}

bool writeFile(const Value& value, const std::string& path) {
    return replaceFileAtomically(path, path + ".tmp", serialize(value));
}

}  // namespace plist

}  // namespace engine
