#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <utility>

#include "engine/frame_pacer.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/png_image.h"
#include "engine/platform/sdl/renderer_choice.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/platform/sdl/window_place.h"
#include "engine/platform/sdl/x11_errors.h"
#include "engine/view_fit.h"

namespace engine::sdl {

namespace {

using Clock = std::chrono::steady_clock;

// The loop sleeps at most this long between looks at the window: once the
// X connection is cut, SDL may wait on a socket that will never answer.
constexpr int kLongestSleepMs = 1000;

// The drawing left to the process's end when the X connection was cut.
SdlRenderer* g_leftAtCut = nullptr;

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

// SDL's drivers that open no window: taken only when asked for by name.
bool windowless(const std::string& videoDriver) {
    return videoDriver == "offscreen" || videoDriver == "dummy";
}

// The displays the environment names, for a message saying none answered.
std::string namedDisplays() {
    std::string names;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        names += (names.empty() ? "" : ", ") + std::string(name) + "=" + value;
    }
    return names.empty() ? "no display named" : names;
}

// Holds what the libraries write to standard error while SDL looks for a
// display. Where none answers, Xlib and libwayland each say why in lines of
// their own; the game says it once, in one line, with their reasons in it.
// Where one answers, what they wrote goes out as it came.
class ErrorsAside {
public:
    ErrorsAside() {
        std::fflush(stderr);
        const int fd = memfd_create("sweetlink-errors", MFD_CLOEXEC);
        saved_ = fd >= 0 ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0 && dup2(fd, STDERR_FILENO) >= 0) {
            aside_ = fd;
        } else {
            if (saved_ >= 0) close(saved_);
            if (fd >= 0) close(fd);
            saved_ = -1;
        }
    }
    ~ErrorsAside() { putBack(); }
    ErrorsAside(const ErrorsAside&) = delete;
    ErrorsAside& operator=(const ErrorsAside&) = delete;

    // Standard error as it was; what was held is written to it.
    void release() { std::fputs(putBack().c_str(), stderr); }
    // Standard error as it was; what was held, as one line (distinct lines
    // joined by "; "), is returned instead.
    std::string asReason() {
        std::string text = putBack(), reason, line;
        std::istringstream lines(text);
        while (std::getline(lines, line)) {
            if (line.rfind("error: ", 0) == 0) line.erase(0, 7);
            if (line.empty() || reason.find(line) != std::string::npos) continue;
            reason += (reason.empty() ? "" : "; ") + line;
        }
        return reason;
    }

private:
    std::string putBack() {
        if (aside_ < 0) return "";
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::string text;
        char buf[1024];
        ssize_t n;
        for (off_t at = 0; (n = pread(aside_, buf, sizeof buf, at)) > 0 && text.size() < 64 * 1024; at += n)
            text.append(buf, static_cast<size_t>(n));
        close(aside_);
        aside_ = saved_ = -1;
        return text;
    }
    int aside_ = -1, saved_ = -1;
};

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
        if (displayConnectionLost()) {
            // SDL would wait for the X server's answers to its clean-up for
            // ever: what it holds is left as it is (kept reachable, never
            // destroyed) for the process's end, which comes next.
            g_leftAtCut = renderer_.release();
            return;
        }
        // Before the window goes: it may take the OpenGL driver with it.
        if (videoStarted_) keepLibrariesForLeakCheck();
        renderer_.reset();
        if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    int run();

private:
    // Starts SDL's video and picks the renderer for what the machine has;
    // an exit status when no window can be shown.
    int startVideo();
    int open();
    // The window's size and place: the last one kept, on a display there is.
    void placeWindow(int& x, int& y, int& w, int& h, Uint32& flags);
    void setIcon();
    // Notes where the window is and how large, for the next start.
    void notePlace();
    // Tells the director the window's size in points and its pixels per
    // point (a high-density display's scale), which the renderer draws for.
    void noteScreen();
    void handle(const SDL_Event& e);
    void key(const SDL_KeyboardEvent& k);
    void toggleFullscreen();
    void toBackground();
    void toForeground();

    Application& app_;
    const DesktopOptions& options_;
    RendererChoice choice_;
    DriQuestion dri_;
    WindowPlace place_;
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

int WindowLoop::startVideo() {
    GlFacts facts;
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER)) facts.requested = driver;
    ErrorsAside errors;
    // The X server is asked about direct rendering while SDL starts its video.
    if (facts.requested.empty()) dri_.ask();
    // A wakeup SDL sends its window as the window closes must not end the
    // game. Before SDL's video starts: SDL keeps the handler it finds and
    // puts it back before it closes the display, where that error shows.
    forgiveLateWakeups();
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    videoStarted_ = started;
    // Taken now that SDL holds its own connection (see DriQuestion).
    const bool dri = dri_.answer();
    if (!started) {
        const std::string why = errors.asReason();
        std::fprintf(stderr, "sweetlink: cannot start the video system: %s%s%s\n", SDL_GetError(),
                     why.empty() ? "" : "; ", why.c_str());
        return 2;
    }
    if (const char* video = SDL_GetCurrentVideoDriver()) facts.videoDriver = video;
    // Where no display answers, SDL falls back to a driver that draws
    // nowhere, and the game would play, and sound, unseen until killed.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (windowless(facts.videoDriver) && !(asked && *asked)) {
        const std::string why = errors.asReason();
        std::fprintf(stderr,
                     "sweetlink: no window can be opened: no display answers (%s%s%s); --headless runs without one\n",
                     namedDisplays().c_str(), why.empty() ? "" : ": ", why.c_str());
        return 2;
    }
    errors.release();
    facts.softwareForced = softwareGlForced(std::getenv("LIBGL_ALWAYS_SOFTWARE"), std::getenv("GALLIUM_DRIVER"));
    facts.displayHasDri = dri && facts.videoDriver == "x11";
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
    return 0;
}

void WindowLoop::placeWindow(int& x, int& y, int& w, int& h, Uint32& flags) {
    Size size = director_.screenSize();
    w = static_cast<int>(size.width + 0.5f), h = static_cast<int>(size.height + 0.5f);
    x = y = SDL_WINDOWPOS_CENTERED;
    if (!options_.placeFile.empty()) place_ = loadWindowPlace(options_.placeFile);
    if (!place_.known()) return;
    if (place_.display >= SDL_GetNumVideoDisplays()) place_.display = 0;
    x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(place_.display));
    // A window size asked for on the command line wins over the last size.
    if (!options_.window) {
        w = place_.width, h = place_.height;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(place_.display, &usable) == 0 && usable.w > 0 && usable.h > 0)
            w = std::min(w, usable.w), h = std::min(h, usable.h);
    }
    if (place_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    place_.width = w, place_.height = h;
}

// The game's icon beside the title; a window without one shows the
// desktop's generic icon.
void WindowLoop::setIcon() {
    if (options_.icon.empty()) return;
    DecodedImage icon = decodePng(options_.icon);
    if (!icon.pixels) return;
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.get(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }
}

void WindowLoop::noteScreen() {
    if (!window_ || windowLost()) return;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    if (w > 0 && h > 0)
        director_.setScreen({static_cast<float>(w), static_cast<float>(h)},
                            static_cast<float>(pw) / static_cast<float>(w));
}

void WindowLoop::notePlace() {
    if (!window_ || windowLost()) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    place_.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    // The size as a window: neither the full screen's nor a maximised one's.
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        SDL_GetWindowSize(window_, &place_.width, &place_.height);
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0) place_.display = display;
}

int WindowLoop::open() {
    std::string title = director_.viewTitle();
    int x = 0, y = 0, w = 0, h = 0;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (choice_.openglWindow ? SDL_WINDOW_OPENGL : 0);
    placeWindow(x, y, w, h, flags);
    window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    if (!window_) {
        std::fprintf(stderr, "sweetlink: cannot open a window: %s\n", SDL_GetError());
        return 2;
    }
    setIcon();
    watchWindow(window_);
    notePlace();
    noteScreen();
    // The first screen's pictures decode on worker threads while the renderer
    // starts, at the density the window draws them at (a high-density
    // display gives it more pixels than points). (Started sooner, they slow
    // SDL's own start more than they gain.)
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    preload_.start(director_, fitView(director_.windowSize(), static_cast<float>(pw), static_cast<float>(ph)).scale);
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
        return 2;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    renderer_->usePreload(&preload_);
    pointer_ = std::make_unique<Pointer>(window_);
    return 0;
}

void WindowLoop::toBackground() {
    if (away_) return;
    away_ = true;
    pointer_->cancel(director_);
    // Whatever runs pauses first, to be found paused on coming back.
    app_.applicationDidLoseFocus();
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

// The keys of a desktop game. Escape and P (and a phone's back key) go back:
// they pause a running level and close what is open as its close button
// does. F11 and Alt+Enter switch full screen on and off; Ctrl+Q quits.
void WindowLoop::key(const SDL_KeyboardEvent& k) {
    const SDL_Keycode sym = k.keysym.sym;
    const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0, alt = (k.keysym.mod & KMOD_ALT) != 0;
    if (ctrl && !alt && sym == SDLK_q) {
        quit_ = true;
    } else if (sym == SDLK_F11 || (alt && !ctrl && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
        if (!k.repeat) toggleFullscreen();
    } else if (!k.repeat && !ctrl && !alt && (sym == SDLK_ESCAPE || sym == SDLK_p || sym == SDLK_AC_BACK)) {
        director_.key(KeyRequest::Back);
    }
}

// The view keeps its size and is fitted to the new window, as on a resize.
void WindowLoop::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) notePlace();  // the size to come back to
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    exposed_ = true;
}

void WindowLoop::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_KEYDOWN:
            key(e.key);
            break;
        case SDL_SYSWMEVENT:
            // Another client destroyed the window: closed all the same.
            if (noteWindowDestroyed(e)) quit_ = true;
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
                // The player turned to another window: a running level pauses.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    app_.applicationDidLoseFocus();
                    break;
                // The view keeps its size and is drawn again scaled to the
                // new window (see engine/view_fit.h).
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    notePlace();
                    noteScreen();
                    exposed_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    exposed_ = true;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    // Perhaps onto a display of another scale.
                    notePlace();
                    noteScreen();
                    break;
                default:
                    break;
            }
            break;
        default:
            if (!away_) pointer_->handle(e, director_);
            break;
    }
}

int WindowLoop::run() {
    // On the desktop the platform makes the view, whatever the game would
    // make for itself.
    director_.createView("Sweet Link", options_.view);
    director_.setScreen(options_.window.value_or(options_.view));
    if (!app_.applicationDidFinishLaunching()) return 1;
    if (int status = startVideo()) return status;
    if (int status = open()) return status;

    // Game time, as the engine's pacer counts it: the steady clock in seconds.
    auto now = [] { return seconds(Clock::now().time_since_epoch()); };
    FramePacer pacer(director_);
    pacer.resetClock(now());
    while (!quit_) {
        // The time asleep passes before the events that woke the loop.
        const bool changedAsleep = pacer.wakeUp(now());
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit_ || windowLost()) break;
        if (away_ || !director_.animating()) {
            // Nothing runs in the background and time away is not game time.
            // A script still gets its turns, so that it can bring the game back.
            if (options_.onFrame) {
                if (!options_.onFrame()) break;
                SDL_WaitEventTimeout(nullptr, static_cast<int>(director_.animationInterval() * 1000) + 1);
            } else {
                SDL_WaitEventTimeout(nullptr, kLongestSleepMs);
            }
            pacer.resetClock(now());
            continue;
        }
        if (options_.onFrame && !options_.onFrame()) break;

        auto frameStart = Clock::now();
        pacer.step(seconds(frameStart.time_since_epoch()));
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

        // The next frame at the frame interval while anything moves (or a
        // script plays); otherwise sleep until an event or the next timer.
        const FramePacer::Next next = pacer.next(now(), seconds(frameStart.time_since_epoch()), !!options_.onFrame);
        if (!next.sleep) {
            if (*next.seconds > 0.0005) SDL_WaitEventTimeout(nullptr, static_cast<int>(*next.seconds * 1000));
        } else {
            // Awake now and then all the same, to notice a lost window.
            const int ms = next.seconds ? static_cast<int>(*next.seconds * 1000) : kLongestSleepMs;
            SDL_WaitEventTimeout(nullptr, std::min(ms, kLongestSleepMs));
        }
    }
    notePlace();
    if (!options_.placeFile.empty()) saveWindowPlace(options_.placeFile, place_);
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
    // The click that brings the window to the front counts: in a timed level
    // it is the start of a drag.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's class is the desktop entry's name, so that docks and
    // task bars tie the window to its launcher and icon.
    if (!options.appId.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
    }
    // The game reads no typed text, yet SDL opens an X input method for every
    // window, and Xlib's own one parses the locale's table of compose
    // sequences (0.6 MiB kept for good with a UTF-8 locale). An empty table
    // costs nothing; keys still arrive. A table the player names is kept.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    WindowLoop loop(app, options);
    return loop.run();
}

}  // namespace engine::sdl
