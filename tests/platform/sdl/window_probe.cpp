// A real window for the smoke test: a still scene that prints every touch it
// receives, in design points, with the game time of each touch's start and
// of going to the background; it closes itself when a touch has ended three
// times (a click, a drag, a click after coming back) or after half a minute. The frame statistics go to
// the file named by the first argument.
#include <SDL.h>

#include <cstdio>

#include "engine/label.h"
#include "engine/platform/sdl/desktop.h"

namespace {

class ProbeApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto scene = engine::Scene::create();
        auto pad = engine::ColorLayer::create({40, 120, 60}, 255, scene->contentSize());
        engine::TouchHandlers h;
        h.began = [](const engine::Touch& t) {
            say("began", t);
            return note("time");
        };
        h.moved = [](const engine::Touch& t) { say("moved", t); };
        h.ended = [this](const engine::Touch& t) {
            say("ended", t);
            if (++ended_ == 3) quit();
        };
        pad->setTouchHandlers(h);
        pad->schedule(
            "giveUp", [](float) { quit(); }, 30);
        scene->addChild(std::move(pad));
        engine::director().runWithScene(std::move(scene));
        std::printf("launched %s %.0fx%.0f\n", engine::director().viewTitle().c_str(),
                    engine::director().windowSize().width, engine::director().windowSize().height);
        std::fflush(stdout);
        return true;
    }
    void applicationDidEnterBackground() override {
        note("background");
        engine::director().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        note("foreground");
        engine::director().startAnimation();
    }

private:
    static bool say(const char* what, const engine::Touch& t) {
        std::printf("%s %.0f %.0f\n", what, t.location.x, t.location.y);
        std::fflush(stdout);
        return true;
    }
    static bool note(const char* what) {
        std::printf("%s %.2f\n", what, engine::director().time());
        std::fflush(stdout);
        return true;
    }
    static void quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    int ended_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    engine::setServices({});
    ProbeApp app;
    engine::sdl::DesktopOptions options;
    options.window = engine::Size{480, 800};
    if (argc > 1) options.statsFile = argv[1];
    int status = engine::sdl::runWindow(app, options);
    SDL_Quit();
    return status;
}
