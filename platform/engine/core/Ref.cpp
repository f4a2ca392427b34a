#include "engine/core/Ref.h"

#include <cassert>

namespace engine {

namespace {
// Never destroyed, like every process-wide object: what is still pooled when the process ends stays
// reachable and is not released (a node's destructor must not run after the director's).
std::vector<Ref*>& pool() {
    static auto* objects = new std::vector<Ref*>();
    return *objects;
}
}  // namespace

void Ref::release() {
    assert(referenceCount_ > 0);
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* object) {
    if (!object) return;
    object->retain();
    pool().push_back(object);
}

void AutoreleasePool::drain() {
    std::vector<Ref*> draining;
    draining.swap(pool());
    for (Ref* object : draining) object->release();
}

std::size_t AutoreleasePool::size() {
    return pool().size();
}

}  // namespace engine
