// Application: the base of the one application object, told three things in its life: launching has
// finished, the app went to the background, the app came back to the foreground.
//
// The host (the desktop loop, a phone's glue) owns the object and drives it through launch(),
// enterBackground() and enterForeground(); the game derives from Application and overrides the three
// did/will hooks. The drivers keep the state, so a hook runs once per change: a second enterBackground()
// while in the background (a window hidden and then minimised) does nothing, and neither does
// enterForeground() while in the foreground or either of them before launch() succeeded. launch() runs
// its hook once; later calls return its first answer.
//
// What the hooks do is the game's (stop the frame loop, pause music, ...); the base does nothing behind the
// caller's back. Application::current() is the object launched last (null before any), for code that must
// reach it without being handed it. Main thread only.
#pragma once

namespace engine {

class Application {
  public:
    Application() = default;
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs didFinishLaunching once and returns its answer (and the same answer on later calls).
    bool launch();
    // didEnterBackground, when launched and in the foreground.
    void enterBackground();
    // willEnterForeground, when launched and in the background.
    void enterForeground();

    bool isLaunched() const { return launched_; }
    bool isInBackground() const { return inBackground_; }

    // The application launched last; null before any launch or after it is destroyed.
    static Application* current();

  protected:
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;

  private:
    bool launchStarted_ = false;
    bool launched_ = false;
    bool launchResult_ = false;
    bool inBackground_ = false;
};

}  // namespace engine
