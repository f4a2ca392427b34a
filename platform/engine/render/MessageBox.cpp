#include "engine/render/MessageBox.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
SDL_Window* messageWindow = nullptr;
}

void setMessageBoxWindow(SDL_Window* window) {
    messageWindow = window;
}

void showMessageBox(const std::string& title, const std::string& text) {
    if (messageWindow &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), messageWindow) == 0)
        return;
    log("message box: %s: %s", title.c_str(), text.c_str());
}

}  // namespace engine
