// The game's side of the application life cycle; a platform calls these.
#pragma once

namespace engine {

class Application {
public:
    virtual ~Application() = default;
    // The platform is up: open the first scene. False aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The window lost the keyboard focus (the player turned to another
    // window), or is about to go to the background.
    virtual void applicationDidLoseFocus() {}
};

}  // namespace engine
