/*
 * Drives the one global Director by hand: time moves only through frame(), and touches go straight
 * to it. Construction resets the director and installs the services before it creates the view;
 * destruction resets it again, so two runtimes alive at once would disturb each other. Background
 * and foreground go to the application once launch() was given one.
 */
#include "engine/headless.h"

#include <cmath>

namespace engine {

HeadlessRuntime::HeadlessRuntime(Options options) {
    Director::get().reset();
    audio_ = options.audio ? options.audio : std::make_shared<RecordingAudio>();
    settings_ = options.settings ? options.settings : std::make_shared<MemorySettings>();
    setServices({audio_, settings_, options.text, options.clockStart});
    if (!options.assets.empty()) setAssetRoot(options.assets);
    Director::get().createView("", options.view);
    Director::get().setScreen(options.window, options.pixelRatio);
}

HeadlessRuntime::~HeadlessRuntime() {
    Director::get().reset();
}

bool HeadlessRuntime::launch(Application& app) {
    // Kept but not owned, so the application must stay alive while the runtime still calls it. It
    // is kept even when the launch returns false.
    app_ = &app;
    return app.applicationDidFinishLaunching();
}

void HeadlessRuntime::runScene(std::unique_ptr<Scene> scene) {
    Director::get().runWithScene(std::move(scene));
}

void HeadlessRuntime::frame() {
    Director::get().step(kFrame);
}

void HeadlessRuntime::advance(double seconds) {
    // 0.04 s is 2.4 frames and runs 2; a negative time runs one.
    long frames = std::max(1L, std::lround(seconds / kFrame));
    for (long i = 0; i < frames; ++i) frame();
}

void HeadlessRuntime::down(float x, float y) {
    Director::get().touch(TouchPhase::Began, {x, y});
}
void HeadlessRuntime::move(float x, float y) {
    Director::get().touch(TouchPhase::Moved, {x, y});
}
void HeadlessRuntime::up(float x, float y) {
    Director::get().touch(TouchPhase::Ended, {x, y});
}

void HeadlessRuntime::tap(float x, float y) {
    down(x, y);
    // The touch is held for one frame; none runs after the release.
    frame();
    up(x, y);
}

void HeadlessRuntime::drag(float x1, float y1, float x2, float y2, int moves) {
    down(x1, y1);
    for (int i = 1; i <= moves; ++i) {
        frame();
        // Runs from 1/moves to 1, so the last move lands on the end point. With no moves the loop,
        // and this division, is skipped.
        float t = static_cast<float>(i) / static_cast<float>(moves);
        move(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    frame();
    up(x2, y2);
}

void HeadlessRuntime::background() {
    if (app_)
        app_->applicationDidEnterBackground();
    else
        Director::get().stopAnimation();
}

void HeadlessRuntime::loseFocus() {
    if (app_) app_->applicationDidLoseFocus();
}

void HeadlessRuntime::foreground() {
    if (app_)
        app_->applicationWillEnterForeground();
    else
        Director::get().startAnimation();
}

}  // namespace engine
