// A hash map keyed by pointer, stored in one flat array (open addressing, linear probing), for the
// registries that a frame touches: adding and removing keys allocates nothing once the array has grown
// to the most keys it has held, where a node-based map allocates on every insert.
//
// Contract: keys are non-null pointers (null is the empty slot); a removed key leaves a tombstone that the
// next growth or rebuild clears. Iterators are not offered: callers that need order keep it themselves.
// Not thread-safe. Values must be default-constructible and movable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class Key, class Value>
class PointerMap {
  public:
    // The value of key, or null when key is absent.
    Value* find(const Key* key) {
        std::size_t i = slotOf(key);
        return i == kNone ? nullptr : &slots_[i].value;
    }
    const Value* find(const Key* key) const { return const_cast<PointerMap*>(this)->find(key); }
    bool contains(const Key* key) const { return slotOf(key) != kNone; }

    // Sets key's value (adding key when absent); returns the stored value.
    Value& set(Key* key, Value value) {
        std::size_t i = slotOf(key);
        if (i == kNone) i = insertSlot(key);
        slots_[i].value = std::move(value);
        return slots_[i].value;
    }
    // Removes key; false when it was absent.
    bool erase(const Key* key) {
        std::size_t i = slotOf(key);
        if (i == kNone) return false;
        slots_[i].key = tombstone();
        slots_[i].value = Value();
        --size_;
        ++tombstones_;
        return true;
    }
    void clear() {
        for (Slot& slot : slots_) slot = Slot();
        size_ = tombstones_ = 0;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    struct Slot {
        Key* key = nullptr;
        Value value{};
    };
    static constexpr std::size_t kNone = ~std::size_t(0);

    static Key* tombstone() { return reinterpret_cast<Key*>(std::uintptr_t(1)); }
    static std::size_t hashOf(const Key* key) {
        // Pointers are aligned: mix the high bits into the low ones that pick the slot.
        std::uintptr_t h = reinterpret_cast<std::uintptr_t>(key);
        h ^= h >> 17;
        h *= std::uintptr_t(0x9E3779B97F4A7C15ull);
        return std::size_t(h ^ (h >> 29));
    }

    std::size_t slotOf(const Key* key) const {
        if (slots_.empty() || !key) return kNone;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i].key == key) return i;
            if (!slots_[i].key) return kNone;
        }
    }

    // A free slot for key (absent), growing or rebuilding first when the table is too full.
    std::size_t insertSlot(Key* key) {
        if ((size_ + tombstones_ + 1) * 4 > slots_.size() * 3) rebuild(size_ + 1);
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hashOf(key) & mask;
        while (slots_[i].key && slots_[i].key != tombstone()) i = (i + 1) & mask;
        if (slots_[i].key == tombstone()) --tombstones_;
        slots_[i].key = key;
        ++size_;
        return i;
    }

    // Rehashes into a table that holds at least `wanted` keys at most half full. It only grows, and the
    // previous array is kept for the next rebuild, so a steady churn of keys (which fills the table with
    // tombstones) rehashes without allocating.
    void rebuild(std::size_t wanted) {
        std::size_t capacity = slots_.empty() ? 16 : slots_.size();
        while (capacity < wanted * 2) capacity *= 2;
        if (spare_.size() != capacity) {
            spare_.clear();
            spare_.resize(capacity);
        } else {
            for (Slot& slot : spare_) slot = Slot();
        }
        spare_.swap(slots_);
        size_ = tombstones_ = 0;
        for (Slot& slot : spare_) {
            if (slot.key && slot.key != tombstone()) set(slot.key, std::move(slot.value));
            slot = Slot();
        }
    }

    std::vector<Slot> slots_;
    std::vector<Slot> spare_;  // the array before the last rebuild, reused by the next
    std::size_t size_ = 0;
    std::size_t tombstones_ = 0;
};

}  // namespace engine
