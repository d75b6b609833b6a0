// The desktop platform on SDL2: a real window with its frame loop, drawing
// through SDL_Renderer (also offscreen, for headless shots and benchmarks),
// text with FreeType and fonts found through fontconfig, sound with libmpg123.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/services.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine::sdl {

class SdlRenderer;

struct DesktopOptions {
    // The view the platform makes (title "Sweet Link") before the game
    // launches, in points, and the window's size in points (else the
    // view's). The window may have any shape and be resized: the view keeps
    // its size and is scaled by one factor to fit it.
    Size view{480, 800};
    std::optional<Size> window;
    // Called once per frame before the step; false ends the session. While
    // it is set the loop runs every frame (a script plays in real time).
    std::function<bool()> onFrame;
    // Called once, after the first frame is on the screen.
    std::function<void()> afterFirstFrame;
    // Frame statistics are written here as JSON at exit when not empty.
    std::string statsFile;
    // Where the window's last size and display are kept (see
    // window_place.h); the window opens there again. None when empty.
    std::string placeFile;
    // A PNG file shown as the window's icon, when not empty.
    std::string icon;
    // The window's class (X11) or application id (Wayland): the name of the
    // desktop entry that starts the game, e.g. "org.example.Game".
    std::string appId;
};

// Opens the window, launches the application and runs the frame loop until
// the window is closed (by the player, by Ctrl+Q, or by another program
// destroying it or its connection) or onFrame asks to stop. Returns the exit
// status: 0, or 2 with one line on standard error when no window can be
// shown (no display answers, and no windowless SDL_VIDEODRIVER was asked
// for by name). The keys: Escape and P send the back key (KeyRequest::Back),
// F11 and Alt+Enter switch full screen, Ctrl+Q quits; losing the keyboard
// focus or going to the background tells the application
// (applicationDidLoseFocus).
int runWindow(Application& app, const DesktopOptions& options);

// One pixel of a drawn frame.
struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// Draws frames into memory with SDL's software renderer, for a window of
// this many points at this many pixels per point (a phone's device pixel
// ratio): the view scaled by one factor to fit, the spare space beside it
// covered by the full-window pictures. Needs no display.
class Offscreen {
public:
    explicit Offscreen(Size windowPoints, float pixelsPerPoint = 1);
    // For the director's window (Director::screenSize and its pixel ratio).
    static std::unique_ptr<Offscreen> forScreen(const Director& director);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Clears to black and draws the director's scene (and transition).
    void render(Director& director);
    // The last frame as a PNG of its pixels.
    bool savePng(const std::string& path);
    // The same, written to an open file descriptor (left open).
    bool savePng(int fd);
    // The pixel (x, y) of the frame, origin at the lower left as in the
    // engine (window points at one pixel per point). Outside the frame: all zero.
    Pixel pixel(int x, int y) const;
    int width() const { return width_; }
    int height() const { return height_; }
    // The drawing backend, for its caches.
    SdlRenderer* renderer() const { return renderer_.get(); }

private:
    int width_ = 0, height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

// Shuts SDL and its libraries down in order, so that nothing they opened is
// left at exit. Call it last, after the objects that use them are gone (the
// window loop has returned and the sound and fonts services are released).
void shutDown();
// In sanitizer builds: keeps every loaded library (the OpenGL driver too)
// loaded to the end, so that the leak check at exit can see what their
// globals hold. Does nothing in other builds.
void keepLibrariesForLeakCheck();

// Sound: MP3 through libmpg123 into SDL's audio device; null (and quiet)
// when no audio device opens.
std::unique_ptr<Audio> openMixerAudio();

// Sound that opens when asked to (the window does so after its first frame):
// effects asked for before then are dropped, the music asked for starts then.
class LateAudio : public Audio {
public:
    void open();
    bool ready() const { return inner_ != nullptr; }
    void playEffect(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;

private:
    std::unique_ptr<Audio> inner_;
    std::optional<std::pair<std::string, bool>> music_;
    bool tried_ = false;
};

// Pause and resume every sound playing, when the sound is open.
void pauseSound();
void resumeSound();

// What the open sound device is doing (all zero when none is open).
struct SoundState {
    int effects = 0;     // effects sounding
    bool music = false;  // a music playing (or paused)
    bool paused = false;
};
SoundState soundState();

// Text measuring with the same fonts the renderer draws with.
std::shared_ptr<TextMeasure> ttfTextMeasure();

// The spread of one figure over any number of frames in fixed memory: a
// histogram of bins 1 % wide (from 0.1 microseconds to over half an hour),
// each keeping its smallest and largest value, so that a percentile is exact
// when its bin holds one distinct value and within 1 % otherwise.
class Spread {
public:
    static constexpr int kBins = 2400;
    void add(double value);
    long count() const { return count_; }
    double min() const { return count_ ? min_ : 0; }
    double max() const { return count_ ? max_ : 0; }
    // Nearest rank: the value at index round(p * (count - 1)) of the sorted values.
    double percentile(double p) const;

private:
    long count_ = 0;
    double min_ = 0, max_ = 0;
    std::array<long, kBins> bins_{};
    std::array<double, kBins> low_{}, high_{};
};

// Per-frame timings of a session, written as JSON at its end. Its size does
// not grow with the frames; keep one only when statistics were asked for.
class FrameStats {
public:
    void addFrame(double updateMs, double drawMs);
    long frames() const { return update_.count(); }
    std::string json() const;
    bool writeJson(const std::string& path) const;

private:
    Spread update_, draw_;
    long long firstFrameUnixMs_ = 0;
};

}  // namespace engine::sdl
