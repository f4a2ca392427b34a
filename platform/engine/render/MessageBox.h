// The system message box: the host's alert where a host shows one (a phone), else a modal SDL message box
// over the game's window; headless, one log line.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

namespace engine {

void showMessageBox(const std::string& title, const std::string& text);
// The window message boxes belong to (null: headless, so they are logged).
void setMessageBoxWindow(SDL_Window* window);
// A host's own alert, tried first: it returns true when the host showed the message, false to fall back to
// the window's box or the log. An empty function removes it.
void setMessageBoxPresenter(std::function<bool(const std::string& title, const std::string& text)> presenter);

}  // namespace engine
