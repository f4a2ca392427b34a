#include "engine/core/PurgeHandlers.h"

#include <utility>
#include <vector>

namespace engine {
namespace purge_handlers {

namespace {

struct Handler {
    int id;
    std::function<void()> run;
};

std::vector<Handler>& handlers() {
    static std::vector<Handler>* list = new std::vector<Handler>();  // outlives every static that removes one
    return *list;
}

int nextId = 1;

}  // namespace

int add(std::function<void()> handler) {
    handlers().push_back(Handler{nextId, std::move(handler)});
    return nextId++;
}

void remove(int id) {
    auto& list = handlers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return;
        }
    }
}

void runAll() {
    // A copy: a handler may add or remove handlers.
    std::vector<Handler> list = handlers();
    for (Handler& handler : list) handler.run();
}

}  // namespace purge_handlers
}  // namespace engine
