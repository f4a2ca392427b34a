/*
 * Shows a message by the first way that works: the presenter, then SDL's box on the set window,
 * then the log.
 */
#include "engine/render/MessageBox.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
SDL_Window* messageWindow = nullptr;

// A static inside the function is made at first use, so it is ready however early a presenter is
// set.
std::function<bool(const std::string&, const std::string&)>& presenter() {
    static std::function<bool(const std::string&, const std::string&)> shown;
    return shown;
}
}  // namespace

void setMessageBoxWindow(SDL_Window* window) {
    messageWindow = window;
}

void setMessageBoxPresenter(std::function<bool(const std::string& title, const std::string& text)> shower) {
    presenter() = std::move(shower);
}

void showMessageBox(const std::string& title, const std::string& text) {
    // An empty function tests false and is never called.
    if (presenter() && presenter()(title, text)) return;
    if (messageWindow &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), messageWindow) == 0)
        return;
    log("message box: %s: %s", title.c_str(), text.c_str());
}

}  // namespace engine
