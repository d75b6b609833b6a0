// The browser platform: a canvas drawn through WebGL, the page's pointer
// events as the one touch, WebAudio, localStorage and the browser's fonts.
// It compiles only under Emscripten; the page's script (platform.js) is the
// other half of it.
#pragma once

#include <functional>
#include <memory>

#include "engine/application.h"
#include "engine/services.h"

namespace engine::web {

struct BrowserOptions {
    // The view the game lays out in, in points; the page shows it scaled by
    // one factor to fit the canvas's safe area, whatever the page's shape.
    Size view{480, 800};
    // While this answers true the loop runs every frame and calls onFrame
    // before each step (a script plays in real time).
    std::function<bool()> wantsFrames;
    std::function<void()> onFrame;
};

// Sets up the services and the canvas, launches the application and hands
// the frame loop to the browser. Returns at once; false when the game could
// not start (no WebGL, the application refused).
bool startBrowser(Application& app, BrowserOptions options);

// Asks the browser for a frame soon (something outside the loop changed).
void requestFrame();
// Draws the next frame whatever the last step changed (the game moved on
// outside the loop, as a script run at once does).
void redraw();

// The page going away and coming back, as a hidden tab does.
void enterBackground();
void enterForeground();

// The services on their own (the loop installs them).
std::shared_ptr<Settings> localStorageSettings();
std::unique_ptr<Audio> webAudio();
std::shared_ptr<TextMeasure> canvasTextMeasure();

}  // namespace engine::web
