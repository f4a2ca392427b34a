/*
 * Stores dynamic values as a type tag plus one member per kind, and converts between kinds on
 * reading. Scalars sit in the value itself, while arrays and dictionaries sit behind shared
 * pointers, so copying a value shares its container until array() or dict() is called on one of
 * the sharers. Reads that do not fit return the caller's fallback or a reference to a static empty
 * object, so lookups can be chained without null checks. The dictionary pairs an entry list, which
 * carries the order, with a hash index from key to position, and each change must keep the two in
 * step.
 */
#include "engine/core/Value.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Saturate.h"

namespace engine {

namespace {
const ValueArray& emptyArray() {
    static const ValueArray a;
    return a;
}
const ValueDict& emptyDict() {
    static const ValueDict d;
    return d;
}

// Leading-number parse: optional spaces, sign, digits; "12abc" -> 12, no number at all -> fallback.
// Out-of-range digits saturate (strtoll's own behaviour).
int64_t leadingInt(const std::string& s, int64_t fallback) {
    const char* p = s.c_str();
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    return end == p ? fallback : static_cast<int64_t>(v);
}
// strtod takes more than plain decimals: "1e3x" gives 1000, and "inf" or "nan" count as numbers,
// so they do not give the fallback.
double leadingDouble(const std::string& s, double fallback) {
    const char* p = s.c_str();
    char* end = nullptr;
    double v = std::strtod(p, &end);
    return end == p ? fallback : v;
}

}  // namespace

// ---- ValueDict

ValueDict::ValueDict() = default;
// The index holds positions, not pointers, so a plain copy of both members is consistent. These
// members are defined here because Value is still incomplete where the header declares ValueDict.
ValueDict::ValueDict(const ValueDict& other) : entries_(other.entries_), index_(other.index_) {}
ValueDict::ValueDict(ValueDict&&) noexcept = default;
ValueDict& ValueDict::operator=(const ValueDict& other) {
    entries_ = other.entries_;
    index_ = other.index_;
    return *this;
}
ValueDict& ValueDict::operator=(ValueDict&&) noexcept = default;
ValueDict::~ValueDict() = default;

void ValueDict::set(const std::string& key, Value value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    // The size before the append is the position the new entry is about to take, so this must come
    // before emplace_back.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
}

// The pointer aims into the entry list: adding a new key or erasing one may invalidate it.
const Value* ValueDict::find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

Value* ValueDict::find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const Value& ValueDict::get(const std::string& key) const {
    const Value* v = find(key);
    return v ? *v : Value::null();
}

bool ValueDict::erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Entries after the erased one move down by one. With a, b, c, erasing b leaves c at position
    // 1 while the index still says 2, so the index is rebuilt, which makes erase linear in size.
    reindex();
    return true;
}

void ValueDict::clear() {
    entries_.clear();
    index_.clear();
}

void ValueDict::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

bool ValueDict::operator==(const ValueDict& other) const {
    // Order counts: the same pairs inserted in a different order compare unequal. The index
    // follows from the entries and needs no comparison.
    return entries_ == other.entries_;
}

// ---- Value

Value::Value(ValueArray a) : type_(Type::Array), array_(std::make_shared<ValueArray>(std::move(a))) {}
Value::Value(ValueDict d) : type_(Type::Dict), dict_(std::make_shared<ValueDict>(std::move(d))) {}

const Value& Value::null() {
    static const Value n;
    return n;
}

bool Value::asBool(bool fallback) const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return int_ != 0;
        case Type::Real:
            return real_ != 0;
        case Type::String:
            if (string_ == "true" || string_ == "yes" || string_ == "YES" || string_ == "TRUE") return true;
            if (string_ == "false" || string_ == "no" || string_ == "NO" || string_ == "FALSE") return false;
            // Other strings go by their leading integer: "2x" is true, "0" and "abc" are false.
            // The fallback is never used for a string.
            return leadingInt(string_, 0) != 0;
        default:
            return fallback;
    }
}

int Value::asInt(int fallback) const {
    // Saturate rather than wrap: "4294967297" must not read as 1.
    return saturate<int>(asInt64(fallback));
}

int64_t Value::asInt64(int64_t fallback) const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return int_;
        case Type::Real:
            // Reals come from files: the range ends saturate and NaN gives the fallback.
            return saturate<int64_t>(real_, fallback);
        case Type::String:
            return leadingInt(string_, fallback);
        default:
            return fallback;
    }
}

double Value::asDouble(double fallback) const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return static_cast<double>(int_);
        case Type::Real:
            return real_;
        case Type::String:
            return leadingDouble(string_, fallback);
        default:
            return fallback;
    }
}

std::string Value::asString(const std::string& fallback) const {
    char buffer[64];
    switch (type_) {
        case Type::String:
            return string_;
        case Type::Bool:
            return int_ ? "true" : "false";
        case Type::Integer:
            std::snprintf(buffer, sizeof buffer, "%" PRId64, int_);
            return buffer;
        case Type::Real:
            std::snprintf(buffer, sizeof buffer, "%.17g", real_);
            // Prefer the shortest text that reads back the same.
            for (int precision = 6; precision < 17; ++precision) {
                char shorter[64];
                std::snprintf(shorter, sizeof shorter, "%.*g", precision, real_);
                // %g drops trailing zeros, so starting at 6 digits still turns 0.5 into "0.5",
                // while a third needs 16 digits. NaN never equals itself and falls through to the
                // 17-digit buffer.
                if (std::strtod(shorter, nullptr) == real_) return shorter;
            }
            return buffer;
        default:
            return fallback;
    }
}

const ValueArray& Value::asArray() const {
    return type_ == Type::Array ? *array_ : emptyArray();
}
const ValueDict& Value::asDict() const {
    return type_ == Type::Dict ? *dict_ : emptyDict();
}

ValueArray& Value::array() {
    if (type_ != Type::Array) {
        *this = Value(ValueArray{});
    } else if (array_.use_count() > 1) {
        // Another Value shares this array, so it is cloned before the caller can write. Only this
        // level is copied: nested containers stay shared until they are accessed mutably
        // themselves.
        array_ = std::make_shared<ValueArray>(*array_);
    }
    return *array_;
}

ValueDict& Value::dict() {
    if (type_ != Type::Dict) {
        *this = Value(ValueDict{});
    } else if (dict_.use_count() > 1) {
        dict_ = std::make_shared<ValueDict>(*dict_);
    }
    // The sharing check runs only during this call. If this Value is copied while the reference is
    // still held, later writes through it show in the copy too.
    return *dict_;
}

const Value& Value::operator[](const std::string& key) const {
    return asDict().get(key);
}

const Value& Value::at(std::size_t index) const {
    const ValueArray& a = asArray();
    return index < a.size() ? a[index] : null();
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place: Integer 1 differs from Real 1.0 and from Bool true.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
        case Type::Integer:
            return int_ == other.int_;
        case Type::Real:
            return real_ == other.real_;
        case Type::String:
            return string_ == other.string_;
        case Type::Array:
            return *array_ == *other.array_;
        case Type::Dict:
            return *dict_ == *other.dict_;
    }
    return false;
}

Ptr<ValueObject> ValueObject::create(Value value) {
    Ptr<ValueObject> object(new ValueObject());
    object->value = std::move(value);
    return object;
}

}  // namespace engine
