// The system message box: a modal SDL message box over the game's window; headless, one log line.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {

void showMessageBox(const std::string& title, const std::string& text);
// The window message boxes belong to (null: headless, so they are logged).
void setMessageBoxWindow(SDL_Window* window);

}  // namespace engine
