#include "engine/services/NotificationCenter.h"

#include <memory>
#include <vector>

namespace engine {

namespace {

struct Observer {
    const void* target;
    std::string name;
    Ref* filter;
    // Shared so that a handler replaced or removed while it runs stays alive until it returns.
    std::shared_ptr<NotificationCenter::Handler> handler;
    bool removed = false;
};

// Registration order is the calling order; a re-registration keeps its place. Never destroyed: a node
// released during static destruction may still remove its observers.
std::vector<std::shared_ptr<Observer>>& observers() {
    static auto* list = new std::vector<std::shared_ptr<Observer>>();
    return *list;
}

template <typename Match>
int removeWhere(Match match) {
    auto& list = observers();
    int count = 0;
    for (auto it = list.begin(); it != list.end();) {
        if (match(**it)) {
            // A post in progress holds its own list of observers and skips the removed ones.
            (*it)->removed = true;
            it = list.erase(it);
            ++count;
        } else {
            ++it;
        }
    }
    return count;
}

}  // namespace

NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter instance;
    return instance;
}

void NotificationCenter::addObserver(const void* target, const std::string& name, Handler handler,
                                     Ref* filter) {
    if (!handler) return;
    for (auto& observer : observers()) {
        if (observer->target == target && observer->name == name) {
            observer->handler = std::make_shared<Handler>(std::move(handler));
            observer->filter = filter;
            return;
        }
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->name = name;
    observer->filter = filter;
    observer->handler = std::make_shared<Handler>(std::move(handler));
    observers().push_back(std::move(observer));
}

void NotificationCenter::addObserver(const Ref* target, const std::string& name, Handler handler,
                                     Ref* filter) {
    if (!handler) return;
    if (target) target->markRegistered(Ref::kObserved);
    addObserver(static_cast<const void*>(target), name, std::move(handler), filter);
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    removeWhere([&](const Observer& o) { return o.target == target && o.name == name; });
}

int NotificationCenter::removeAllObservers(const void* target) {
    return removeWhere([&](const Observer& o) { return o.target == target; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Who is called is fixed when the post starts; removals during it still take effect at once.
    std::vector<std::shared_ptr<Observer>> matching;
    for (const auto& observer : observers()) {
        if (observer->name == name && (observer->filter == nullptr || observer->filter == object))
            matching.push_back(observer);
    }
    for (const auto& observer : matching) {
        if (observer->removed) continue;
        std::shared_ptr<Handler> handler = observer->handler;
        (*handler)(object);
    }
}

int NotificationCenter::observerCount(const std::string& name) const {
    int count = 0;
    for (const auto& observer : observers())
        if (observer->name == name) ++count;
    return count;
}

int NotificationCenter::totalObserverCount() const {
    return static_cast<int>(observers().size());
}

}  // namespace engine
