#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <utility>

#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/renderer_choice.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/platform/sdl/x11_errors.h"
#include "engine/view_fit.h"

namespace engine::sdl {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}
double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The OpenGL the current renderer's context runs on names a software rasteriser.
bool glIsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name && isSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

// The single touch the engine knows, fed by the left mouse button or by one
// finger. SDL's synthetic events (mouse from touch, touch from mouse) are
// switched off and filtered, so no touch arrives twice.
class Pointer {
public:
    explicit Pointer(SDL_Window* window) : window_(window) {}

    void handle(const SDL_Event& e, Director& director) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || down_) return;
                begin(Source::Mouse, 0, fromWindow(e.button.x, e.button.y), director);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !down_ || source_ != Source::Mouse) return;
                send(TouchPhase::Moved, fromWindow(e.motion.x, e.motion.y), director);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
                if (!down_ || source_ != Source::Mouse) return;
                end(fromWindow(e.button.x, e.button.y), director);
                break;
            case SDL_FINGERDOWN:
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || down_) return;
                begin(Source::Finger, e.tfinger.fingerId, fromFinger(e.tfinger.x, e.tfinger.y), director);
                break;
            case SDL_FINGERMOTION:
                if (!down_ || source_ != Source::Finger || e.tfinger.fingerId != finger_) return;
                send(TouchPhase::Moved, fromFinger(e.tfinger.x, e.tfinger.y), director);
                break;
            case SDL_FINGERUP:
                if (!down_ || source_ != Source::Finger || e.tfinger.fingerId != finger_) return;
                end(fromFinger(e.tfinger.x, e.tfinger.y), director);
                break;
            default:
                break;
        }
    }

    // A touch in progress when the window goes away ends where it was.
    void cancel(Director& director) {
        if (down_) end(last_, director);
    }

private:
    enum class Source { Mouse, Finger };

    // The view keeps its size; the window shows it scaled to fit, so a
    // position in the window maps back through the same fit.
    ViewFit fit() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return fitView(Director::get().windowSize(), static_cast<float>(w), static_cast<float>(h));
    }
    Vec2 fromWindow(int x, int y) const { return fit().toView(static_cast<float>(x), static_cast<float>(y)); }
    Vec2 fromFinger(float x, float y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return fit().toView(x * static_cast<float>(w), y * static_cast<float>(h));
    }
    void begin(Source source, SDL_FingerID finger, Vec2 p, Director& director) {
        down_ = true, source_ = source, finger_ = finger;
        send(TouchPhase::Began, p, director);
    }
    void end(Vec2 p, Director& director) {
        down_ = false;
        send(TouchPhase::Ended, p, director);
    }
    void send(TouchPhase phase, Vec2 p, Director& director) {
        last_ = p;
        director.touch(phase, p);
    }

    SDL_Window* window_;
    bool down_ = false;
    Source source_ = Source::Mouse;
    SDL_FingerID finger_ = 0;
    Vec2 last_;
};

class WindowLoop {
public:
    WindowLoop(Application& app, const DesktopOptions& options) : app_(app), options_(options) {}
    ~WindowLoop() {
        renderer_.reset();
        if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) {
            keepLibrariesForLeakCheck();
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    }

    int run();

private:
    // Starts SDL's video and picks the renderer for what the machine has.
    bool startVideo();
    bool open();
    void handle(const SDL_Event& e);
    void toBackground();
    void toForeground();
    // Brings game time up to now. After a deliberate sleep the whole wait
    // counts, in steps the engine takes whole; otherwise one frame.
    void update(double elapsed, bool slept);

    Application& app_;
    const DesktopOptions& options_;
    RendererChoice choice_;
    ImagePreload preload_;
    bool videoStarted_ = false;
    Director& director_ = Director::get();
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<Pointer> pointer_;
    FrameStats stats_;
    bool quit_ = false, away_ = false, exposed_ = true;
    bool presented_ = false, afterFirstDone_ = false;
};

bool WindowLoop::startVideo() {
    GlFacts facts;
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER)) facts.requested = driver;
    // The X server is asked about direct rendering while SDL starts its video.
    std::future<bool> dri;
    if (facts.requested.empty()) dri = askDisplayForDri();
    // A wakeup SDL sends its window as the window closes must not end the
    // game. Before SDL's video starts: SDL keeps the handler it finds and
    // puts it back before it closes the display, where that error shows.
    forgiveLateWakeups();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "sweetlink: cannot start the video system: %s\n", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    if (const char* video = SDL_GetCurrentVideoDriver()) facts.videoDriver = video;
    facts.softwareForced = softwareGlForced(std::getenv("LIBGL_ALWAYS_SOFTWARE"), std::getenv("GALLIUM_DRIVER"));
    facts.displayHasDri = dri.valid() && dri.get() && facts.videoDriver == "x11";
    facts.renderNode = facts.requested.empty() && facts.videoDriver == "wayland" && gpuRenderNode();
    choice_ = chooseRenderer(facts);
    choice_.ours = facts.requested.empty();
    if (choice_.ours && !choice_.driver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, choice_.driver.c_str());
    // SDL queues draws only when no driver is named (a program that names
    // one might call it directly). The game never does: its draws go in
    // batches with any renderer, chosen or asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // With the software renderer, present through X's own framebuffer: the
    // default would load OpenGL just to show the finished frame (90 MiB).
    if (choice_.driver == "software") SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return true;
}

bool WindowLoop::open() {
    Size size = director_.windowSize();
    std::string title = director_.viewTitle();
    window_ = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.width + 0.5f),
        static_cast<int>(size.height + 0.5f),
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (choice_.openglWindow ? SDL_WINDOW_OPENGL : 0));
    if (!window_) {
        std::fprintf(stderr, "sweetlink: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    // The first screen's pictures decode on worker threads while the renderer
    // starts. (Started sooner, they slow SDL's own start more than they gain.)
    preload_.start(director_);
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdlRenderer_ && choice_.ours && choice_.openglWindow && glIsSoftware(sdlRenderer_)) {
        // The display offered direct rendering, but OpenGL turned out to be
        // a software rasteriser all the same: SDL's own is faster.
        SDL_DestroyRenderer(sdlRenderer_);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        sdlRenderer_ = nullptr;
    }
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        std::fprintf(stderr, "sweetlink: cannot draw in the window: %s\n", SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    renderer_->usePreload(&preload_);
    pointer_ = std::make_unique<Pointer>(window_);
    return true;
}

void WindowLoop::toBackground() {
    if (away_) return;
    away_ = true;
    pointer_->cancel(director_);
    app_.applicationDidEnterBackground();
    pauseSound();
}

void WindowLoop::toForeground() {
    if (!away_) return;
    away_ = false;
    exposed_ = true;
    resumeSound();
    app_.applicationWillEnterForeground();
}

void WindowLoop::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            toBackground();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            toForeground();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                // Judged by the window's state now: a window being opened
                // may report hidden before it is shown.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))
                        toBackground();
                    else
                        toForeground();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                // The view keeps its size and is drawn again scaled to the
                // new window (see engine/view_fit.h).
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                    exposed_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // Escape and the phone's back key have no meaning yet.
            break;
        default:
            if (!away_) pointer_->handle(e, director_);
            break;
    }
}

void WindowLoop::update(double elapsed, bool slept) {
    if (!slept) {
        director_.step(elapsed);
        return;
    }
    director_.stepThrough(elapsed);
}

int WindowLoop::run() {
    // On the desktop the platform makes the view, whatever the game would
    // make for itself.
    director_.createView("Sweet Link", options_.window.value_or(Size{480, 800}));
    if (!app_.applicationDidFinishLaunching()) return 1;
    if (!startVideo()) return 1;
    if (!open()) return 1;

    auto last = Clock::now();
    bool slept = false;
    while (!quit_) {
        bool changedAsleep = false;
        if (slept) {
            // The time asleep passes before the events that woke the loop, so
            // that what a touch starts does not begin with the idle time behind it.
            auto now = Clock::now();
            update(seconds(now - last), true);
            changedAsleep = director_.frameChanged();
            last = now;
            slept = false;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit_) break;
        if (away_ || !director_.animating()) {
            // Nothing runs in the background and time away is not game time.
            // A script still gets its turns, so that it can bring the game back.
            if (options_.onFrame) {
                if (!options_.onFrame()) break;
                SDL_WaitEventTimeout(nullptr, static_cast<int>(director_.animationInterval() * 1000) + 1);
            } else {
                SDL_WaitEvent(nullptr);
            }
            last = Clock::now();
            slept = false;
            continue;
        }
        if (options_.onFrame && !options_.onFrame()) break;

        auto frameStart = Clock::now();
        update(seconds(frameStart - last), slept);
        last = frameStart;
        auto stepped = Clock::now();
        double drawMs = 0;
        if (director_.frameChanged() || changedAsleep || exposed_) {
            if (!afterFirstDone_) preload_.dropUnless(director_.runningScene());
            renderer_->drawFrame(director_);
            SDL_RenderPresent(sdlRenderer_);
            exposed_ = false;
            drawMs = millis(Clock::now() - stepped);
            presented_ = true;
        }
        if (!options_.statsFile.empty()) stats_.addFrame(millis(stepped - frameStart), drawMs);
        if (presented_ && !afterFirstDone_) {
            afterFirstDone_ = true;
            preload_.clear();
            if (options_.afterFirstFrame) options_.afterFirstFrame();
        }

        // Pacing: the next frame at the frame interval while anything moves
        // (or a script plays); otherwise sleep until an event or the next timer.
        std::optional<double> wake = director_.nextWakeIn();
        double interval = director_.animationInterval() > 0 ? director_.animationInterval() : 1.0 / 60;
        if (options_.onFrame || (wake && *wake <= interval)) {
            double left = interval - seconds(Clock::now() - frameStart);
            if (left > 0.0005) SDL_WaitEventTimeout(nullptr, static_cast<int>(left * 1000));
            slept = false;
        } else {
            int ms = wake ? static_cast<int>(*wake * 1000) + 1 : -1;
            if (ms < 0)
                SDL_WaitEvent(nullptr);
            else
                SDL_WaitEventTimeout(nullptr, ms);
            slept = true;
        }
    }
    if (!options_.statsFile.empty() && !stats_.writeJson(options_.statsFile))
        std::fprintf(stderr, "sweetlink: cannot write %s\n", options_.statsFile.c_str());
    return 0;
}

}  // namespace

#if defined(M_ARENA_MAX)
// Set before main, ahead of the first allocations that stay.
[[maybe_unused]] const bool kMallocTuned = [] {
    // The first screen's pictures decode on short-lived threads. glibc would
    // give each its own malloc arena, and an arena's touched pages stay
    // resident after its thread ends (about 1 MiB for the title's ten
    // pictures). The game is single-threaded otherwise and the decoders
    // allocate little besides the pictures, which are mapped directly: one
    // arena serves.
    mallopt(M_ARENA_MAX, 1);
    // Pictures come and go with the screens. Left to itself, glibc raises
    // its threshold for mapping a block on its own to the largest block
    // freed so far (a full-window picture), and every picture after that
    // comes from the heap, whose freed holes stay resident: 1.2 MiB more at
    // the end of a level. Fixed at the default, each picture's memory goes
    // back to the system with the picture.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return true;
}();
#endif

int runWindow(Application& app, const DesktopOptions& options) {
    // One pointer: no mouse events made from touches, no touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The game reads no typed text, yet SDL opens an X input method for every
    // window, and Xlib's own one parses the locale's table of compose
    // sequences (0.6 MiB kept for good with a UTF-8 locale). An empty table
    // costs nothing; keys still arrive. A table the player names is kept.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    WindowLoop loop(app, options);
    return loop.run();
}

}  // namespace engine::sdl
