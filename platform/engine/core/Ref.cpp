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
    // The pool and the list being released trade places each frame, so both keep their capacity and a
    // frame's autoreleases allocate nothing once they have grown. A drain from inside a release (a
    // destructor that drains) takes a list of its own.
    static auto* spare = new std::vector<Ref*>();
    static bool draining = false;
    std::vector<Ref*> own;
    std::vector<Ref*>& list = draining ? own : *spare;
    const bool outer = !draining;
    draining = true;
    list.swap(pool());
    for (Ref* object : list) object->release();
    list.clear();
    if (outer) draining = false;
}

std::size_t AutoreleasePool::size() {
    return pool().size();
}

}  // namespace engine
