/*
 * Guards the lifecycle hooks with flags and keeps the last launched object in a file-wide pointer,
 * which its destructor clears only if it still points there.
 */
#include "engine/scene/Application.h"

namespace engine {

namespace {
Application* currentApplication = nullptr;
}

Application::~Application() {
    if (currentApplication == this) currentApplication = nullptr;
}

Application* Application::current() {
    return currentApplication;
}

bool Application::launch() {
    if (launchStarted_) return launchResult_;
    // Set before the hook, so a launch() call made inside it returns false instead of recursing.
    launchStarted_ = true;
    currentApplication = this;
    launchResult_ = didFinishLaunching();
    launched_ = launchResult_;
    return launchResult_;
}

void Application::enterBackground() {
    if (!launched_ || inBackground_) return;
    inBackground_ = true;
    didEnterBackground();
}

void Application::enterForeground() {
    if (!launched_ || !inBackground_) return;
    inBackground_ = false;
    willEnterForeground();
}

}  // namespace engine
