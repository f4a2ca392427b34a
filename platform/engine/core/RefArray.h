// An ordered list of reference-counted objects that is itself one: the payload of a notification that
// carries several records (a high-score list). It holds a reference to each element. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class RefArray : public Ref {
  public:
    static Ptr<RefArray> create() { return Ptr<RefArray>(new RefArray()); }

    void add(Ptr<Ref> object) { items_.push_back(std::move(object)); }
    std::size_t count() const { return items_.size(); }
    // The element at index, or null when out of range.
    Ref* at(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
    const std::vector<Ptr<Ref>>& items() const { return items_; }

  private:
    RefArray() = default;
    std::vector<Ptr<Ref>> items_;
};

}  // namespace engine
