// Intrusive reference counting for every engine and game object.
//
// A Ref starts with a count of 0; the first Ptr that holds it makes it 1. When the last Ptr lets go the
// object is deleted. Game code never calls retain or release by hand: it holds Ptr<T> (owning) or plain T*
// (borrowed, valid while an owner lives). A parent node holds its children through Ptr.
//
// autorelease() keeps an object alive until the end of the current frame (the director drains the pool);
// dispatchers use it so that an object removed during its own handler survives that handler, and a node
// removed from its parent is held this way until the frame ends. What is still pooled when the process ends
// is kept, not released.
//
// Registrations: the process-wide registries that name an object as a target without holding it (the
// scheduler, the notification centre) mark it here when they take it on. An owner that must not leave such
// entries behind reads the marks and removes only what may exist (Node does so in cleanup and its
// destructor), so objects that never registered pay nothing for it.
//
// Not thread-safe: all objects live on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++referenceCount_; }
    // Deletes the object when the count drops to 0.
    void release();
    // Holds one reference until AutoreleasePool::drain() (end of frame). Returns this.
    Ref* autorelease();
    int referenceCount() const { return referenceCount_; }

    // Bits of registrations(): which registries may still name this object as a target.
    static constexpr std::uint8_t kObserved = 1;   // NotificationCenter
    static constexpr std::uint8_t kScheduled = 2;  // Scheduler (timers or the per-frame update)
    std::uint8_t registrations() const { return registrations_; }
    // Set by a registry when it takes the object on; cleared by the owner once it removed those entries.
    void markRegistered(std::uint8_t bits) const { registrations_ |= bits; }
    void clearRegistered(std::uint8_t bits) const { registrations_ &= std::uint8_t(~bits); }

  protected:
    Ref() = default;
    virtual ~Ref() = default;

  private:
    int referenceCount_ = 0;
    // Sits in the padding after the count: no object grows for it.
    mutable std::uint8_t registrations_ = 0;
};

// The end-of-frame release: objects handed to autorelease() are released when the pool drains.
class AutoreleasePool {
  public:
    static void add(Ref* object);
    // Releases every pooled object (objects pooled during the drain wait for the next one).
    static void drain();
    static std::size_t size();
};

// An owning handle to a Ref-derived object. Null by default.
template <class T>
class Ptr {
  public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* raw) : raw_(raw) {
        if (raw_) raw_->retain();
    }
    Ptr(const Ptr& other) : Ptr(other.raw_) {}
    Ptr(Ptr&& other) noexcept : raw_(other.raw_) { other.raw_ = nullptr; }
    template <class U>
    Ptr(const Ptr<U>& other) : Ptr(static_cast<T*>(other.get())) {}
    // Takes over the other handle's reference without touching the count.
    template <class U>
    Ptr(Ptr<U>&& other) noexcept : raw_(static_cast<T*>(other.detach())) {}
    ~Ptr() { reset(); }

    Ptr& operator=(Ptr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }

    void reset() {
        T* old = raw_;
        raw_ = nullptr;
        if (old) old->release();
    }

    T* get() const { return raw_; }
    // Gives up the reference without releasing it (for handing it to another handle); the handle is null.
    T* detach() noexcept {
        T* raw = raw_;
        raw_ = nullptr;
        return raw;
    }
    T* operator->() const { return raw_; }
    T& operator*() const { return *raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    operator T*() const { return raw_; }

  private:
    T* raw_ = nullptr;
};

template <class T, class U>
bool operator==(const Ptr<T>& a, const Ptr<U>& b) {
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const Ptr<T>& a, const Ptr<U>& b) {
    return a.get() != b.get();
}

// Dynamic downcast between handles: null when the object is not a T.
template <class T, class U>
Ptr<T> ptr_cast(const Ptr<U>& from) {
    return Ptr<T>(dynamic_cast<T*>(from.get()));
}

// The factory idiom: allocates a T, runs its init(args...) and returns null when init reports failure.
//   static Ptr<Sprite> create(const std::string& file) { return engine::makeRef<Sprite>(file); }
// init must be accessible to makeRef (public, or befriend the template).
template <class T, class... Args>
Ptr<T> makeRef(Args&&... args) {
    Ptr<T> object(new T());
    if (!object->init(std::forward<Args>(args)...)) return nullptr;
    return object;
}

}  // namespace engine
