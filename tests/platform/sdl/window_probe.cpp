// A real window for the smoke test: a scene that prints every touch it
// receives, in design points, and closes itself when the first touch has
// ended twice (a click, then a drag) or after half a minute.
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
        h.began = [](const engine::Touch& t) { return say("began", t); };
        h.moved = [](const engine::Touch& t) { say("moved", t); };
        h.ended = [this](const engine::Touch& t) {
            say("ended", t);
            if (++ended_ == 2) quit();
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
    void applicationDidEnterBackground() override { engine::director().stopAnimation(); }
    void applicationWillEnterForeground() override { engine::director().startAnimation(); }

private:
    static bool say(const char* what, const engine::Touch& t) {
        std::printf("%s %.0f %.0f\n", what, t.location.x, t.location.y);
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

int main() {
    engine::setServices({});
    ProbeApp app;
    engine::sdl::DesktopOptions options;
    options.window = engine::Size{480, 800};
    int status = engine::sdl::runWindow(app, options);
    SDL_Quit();
    return status;
}
