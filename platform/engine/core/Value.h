// Value: the engine's dynamic value, as property lists, notification payloads and settings carry them.
// Null, boolean, integer, real, string, array, or dictionary (keys keep their insertion order).
//
// Readers are forgiving: asInt() of a string parses its leading number, asString() of a number formats it,
// a missing dictionary key reads as Null. Nothing here throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Value;
using ValueArray = std::vector<Value>;

// A string-keyed map that keeps insertion order; setting an existing key replaces its value in place.
class ValueDict {
  public:
    using Entry = std::pair<std::string, Value>;

    ValueDict();
    ValueDict(const ValueDict& other);
    ValueDict(ValueDict&&) noexcept;
    ValueDict& operator=(const ValueDict& other);
    ValueDict& operator=(ValueDict&&) noexcept;
    ~ValueDict();

    void set(const std::string& key, Value value);
    // The value under key, or nullptr.
    const Value* find(const std::string& key) const;
    Value* find(const std::string& key);
    // The value under key, or a shared Null value.
    const Value& get(const std::string& key) const;
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    bool erase(const std::string& key);
    void clear();
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    bool operator==(const ValueDict& other) const;
    bool operator!=(const ValueDict& other) const { return !(*this == other); }

  private:
    void reindex();
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

class Value {
  public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Dict };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : type_(Type::Bool), int_(b ? 1 : 0) {}
    Value(int i) : type_(Type::Integer), int_(i) {}
    Value(int64_t i) : type_(Type::Integer), int_(i) {}
    Value(double d) : type_(Type::Real), real_(d) {}
    Value(float f) : type_(Type::Real), real_(f) {}
    Value(const char* s) : type_(Type::String), string_(s ? s : "") {}
    Value(std::string s) : type_(Type::String), string_(std::move(s)) {}
    Value(ValueArray a);
    Value(ValueDict d);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isInteger() const { return type_ == Type::Integer; }
    bool isReal() const { return type_ == Type::Real; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDict() const { return type_ == Type::Dict; }

    // Conversions; a string converts by its leading number ("12abc" -> 12, "abc" -> 0), a bool to 0/1,
    // "true"/"yes" strings to true; containers and Null give the default. Numbers beyond the target's range
    // saturate at its ends; a NaN real gives the default.
    bool asBool(bool fallback = false) const;
    int asInt(int fallback = 0) const;
    int64_t asInt64(int64_t fallback = 0) const;
    double asDouble(double fallback = 0) const;
    float asFloat(float fallback = 0) const { return static_cast<float>(asDouble(fallback)); }
    // Strings as they are; numbers formatted ("%lld", "%g" with full precision); bools "true"/"false".
    std::string asString(const std::string& fallback = std::string()) const;

    // Container access: an empty container for other types.
    const ValueArray& asArray() const;
    const ValueDict& asDict() const;
    // Mutable access turns this value into an (empty) container of that kind first if it is not one.
    ValueArray& array();
    ValueDict& dict();

    // Dictionary shorthand: Null when not a dictionary or key missing.
    const Value& operator[](const std::string& key) const;
    // Array shorthand: Null when out of range or not an array.
    const Value& at(std::size_t index) const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value& null();

  private:
    Type type_ = Type::Null;
    int64_t int_ = 0;
    double real_ = 0;
    std::string string_;
    std::shared_ptr<ValueArray> array_;  // copy-on-write
    std::shared_ptr<ValueDict> dict_;    // copy-on-write
};

// A Value handed around as a reference-counted object: notification payloads, result records.
class ValueObject : public Ref {
  public:
    static Ptr<ValueObject> create(Value value);
    Value value;

  private:
    ValueObject() = default;
};

}  // namespace engine
