// Draw cost and idle cost of the desktop platform. Prints one JSON line.
//   draw_bench [--sprites N] [--frames N]      offscreen: ms per frame drawn
//   draw_bench --window still|moving [--seconds S]
//                                              a real window (run it under
//                                              xvfb-run): CPU share of a core
#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/sprite.h"

namespace {

using Clock = std::chrono::steady_clock;

// A round candy-sized image with soft edges.
std::string makeImages() {
    // The process id in the name keeps two runs at the same time from sharing a folder. The caller
    // gets the folder back as its asset root and has to remove it.
    std::string dir = std::filesystem::temp_directory_path() / ("draw-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/images");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 68, 68, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 68; ++x) {
            // Pixel centres run from 0 to 67, so 33.5 is the middle; d is about 0.985 at the
            // middle of an edge and about 1.39 in a corner.
            float d = std::hypot(x - 33.5f, y - 33.5f) / 34;
            // The pitch is the length of a row in bytes and can include padding, so rows are
            // stepped by it and not by 68 * 4.
            uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = static_cast<uint8_t>(255 * (1 - d * 0.5f));
            p[1] = static_cast<uint8_t>(120 + 100 * d);
            p[2] = 180;
            // Solid up to d = 0.875, then fading out over the last eighth of the radius: d =
            // 0.9375 gives 0.5, an alpha of 127.
            p[3] = d >= 1 ? 0 : static_cast<uint8_t>(255 * std::min(1.0f, (1 - d) * 8));
        }
    std::string file = dir + "/images/candy.png";
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    return dir;
}

// Everything about a sprite follows from its index, so runs with the same count draw the same
// picture and their figures can be compared.
std::unique_ptr<engine::Scene> scene(int sprites, bool moving) {
    auto sc = engine::Scene::create();
    sc->addChild(engine::ColorLayer::create({250, 220, 230}, 255, sc->contentSize()));
    for (int i = 0; i < sprites; ++i) {
        auto s = engine::Sprite::create("images/candy.png");
        s->setPosition(40 + (i % 10) * 44.f, 120 + (i / 10) * 60.f);
        s->setRotation(static_cast<float>(i * 7 % 360));
        s->setScale(0.8f + (i % 5) * 0.1f, 0.9f);
        // The cast wraps past 255: sprite 100 gets a green of 255 and sprite 101 gets 0.
        s->setColor({255, static_cast<uint8_t>(155 + i), 255});
        s->setOpacity(200 + i % 56);
        // From 180 to 360 is exactly half a turn, which rotateTo keeps positive, so after the
        // first leg the sprite turns one way, a round every two seconds. The first leg takes the
        // shorter way: a sprite starting at 203 degrees turns back by 23.
        if (moving)
            s->runAction(engine::repeatForever(engine::seq(engine::rotateTo(1, 180), engine::rotateTo(1, 360))));
        sc->addChild(std::move(s));
    }
    return sc;
}

// Takes a copy, so sorting leaves the caller's order alone. The rank is rounded to the nearest
// sample: with 600 values, p = 0.99 gives 593.51 and so index 593. The size is tested first
// because size() - 1 would wrap on an empty list.
double pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

int offscreen(int sprites, int frames) {
    engine::HeadlessRuntime::Options o;
    o.assets = makeImages();
    engine::HeadlessRuntime rt(o);
    rt.runScene(scene(sprites, true));
    engine::sdl::Offscreen off({480, 800});
    std::vector<double> ms;
    for (int i = 0; i < frames + 10; ++i) {
        // Moves the actions on before the clock is read, so the figure holds drawing alone.
        rt.frame();
        auto t0 = Clock::now();
        off.render(rt.director());
        double d = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (i >= 10) ms.push_back(d);  // the first frames load the image
    }
    std::printf(
        "{\"mode\": \"offscreen\", \"sprites\": %d, \"frames\": %d, \"draw_ms_median\": %.3f, \"draw_ms_p99\": %.3f}\n",
        sprites, frames, pct(ms, 0.5), pct(ms, 0.99));
    std::filesystem::remove_all(o.assets);
    return 0;
}

// User plus system time of the whole process, all threads together, so the share worked out from
// it can pass 100 percent. Only the difference between two calls is used.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs as a chain of one-shot timers: the launch schedules begin(), begin() takes the starting
// figures and schedules end(), and end() prints the result and asks the loop to quit.
class BenchApp : public engine::Application {
public:
    BenchApp(bool moving, double seconds) : moving_(moving), seconds_(seconds) {}
    bool applicationDidFinishLaunching() override {
        auto sc = scene(100, moving_);
        // Measure from the first second on, once the window has settled.
        sc->schedule(
            "begin", [this](float) { begin(); }, 1.0f);
        // The move empties sc, so the timer is scheduled before it, and begin() and end() fetch
        // the scene from the director.
        engine::director().runWithScene(std::move(sc));
        return true;
    }
    void applicationDidEnterBackground() override { engine::director().stopAnimation(); }
    void applicationWillEnterForeground() override { engine::director().startAnimation(); }

private:
    void begin() {
        auto* sc = engine::director().runningScene();
        // A scheduled callback repeats; without this the starting figures would be taken anew
        // every second.
        sc->unschedule("begin");
        cpu0_ = cpuSeconds();
        wall0_ = Clock::now();
        sc->schedule(
            "end", [this](float) { end(); }, static_cast<float>(seconds_));
    }
    void end() {
        engine::director().runningScene()->unschedule("end");
        // The time is measured, not taken from seconds_, because the timer can only fire on a
        // frame. With 0.25 s of CPU over 5 s the line below prints 5.00.
        double wall = std::chrono::duration<double>(Clock::now() - wall0_).count();
        std::printf("{\"mode\": \"window-%s\", \"sprites\": 100, \"seconds\": %.1f, \"cpu_percent_of_a_core\": %.2f}\n",
                    moving_ ? "moving" : "still", wall, 100 * (cpuSeconds() - cpu0_) / wall);
        SDL_Event e{};
        e.type = SDL_QUIT;
        // SDL copies the event into its queue, so a local one will do.
        SDL_PushEvent(&e);
    }
    bool moving_;
    double seconds_;
    double cpu0_ = 0;
    Clock::time_point wall0_;
};

}  // namespace

int main(int argc, char** argv) {
    int sprites = 100, frames = 600;
    double seconds = 5;
    std::string window;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--sprites") && i + 1 < argc)
            sprites = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--window") && i + 1 < argc)
            window = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: draw_bench [--sprites N] [--frames N] | --window still|moving [--seconds S]\n");
            return 2;
        }
    }
    // No --window means the offscreen run, where --seconds has no effect; in a window --sprites
    // and --frames have none.
    if (window.empty()) {
        // The last argument 0 keeps a video driver that the environment already names.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        return offscreen(sprites, frames);
    }
    std::string assets = makeImages();
    engine::setServices({});
    engine::setAssetRoot(assets);
    // Any word other than "moving" gives the still scene. The app has to outlive runWindow, since
    // its timers hold a pointer to it.
    BenchApp app(window == "moving", seconds);
    engine::sdl::DesktopOptions options;
    options.window = engine::Size{480, 800};
    int rc = engine::sdl::runWindow(app, options);
    std::filesystem::remove_all(assets);
    return rc;
}
