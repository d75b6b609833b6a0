// Which of SDL's renderers suits the machine. Where OpenGL is only a software
// rasteriser (no GPU: llvmpipe, softpipe, swrast), SDL's own software
// renderer is faster and far smaller, so the game draws with that; where a
// GPU drives the display, with OpenGL, in a window made for it from the start.
#pragma once

#include <future>
#include <string>

namespace engine::sdl {

// What the machine tells about its OpenGL before any of it is loaded.
struct GlFacts {
    std::string requested;        // SDL_RENDER_DRIVER as set by the player (wins), or empty
    std::string videoDriver;      // SDL's: "x11", "wayland", "dummy", ...
    bool softwareForced = false;  // LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER a software rasteriser
    bool displayHasDri = false;   // the X server offers direct rendering (DRI3 or DRI2)
    bool renderNode = false;      // a GPU render node (/dev/dri/renderD*) can be opened
};

struct RendererChoice {
    std::string driver;         // for SDL_HINT_RENDER_DRIVER; empty: SDL's own default
    bool openglWindow = false;  // create the window with SDL_WINDOW_OPENGL
    bool ours = false;          // chosen here, not asked for by the player
};

RendererChoice chooseRenderer(const GlFacts& facts);

// Whether OpenGL would be a software rasteriser, judged from the environment.
bool softwareGlForced(const char* libglAlwaysSoftware, const char* galliumDriver);

// Asks the X server (on a worker thread, while SDL starts its video) whether
// it renders directly; false without a display. The question's own
// connection stays open until the answer is taken, after SDL has opened
// its: an X server with no other client resets when its last one leaves,
// and drops a connection being made at that moment, which would leave SDL
// without a display (it would then fall back to a windowless driver).
class DriQuestion {
public:
    DriQuestion() = default;
    ~DriQuestion();
    DriQuestion(const DriQuestion&) = delete;
    DriQuestion& operator=(const DriQuestion&) = delete;

    void ask();
    bool asked() const { return pending_.valid() || done_; }
    // Waits for the answer and closes the question's connection.
    bool answer();

private:
    struct Reply {
        bool dri = false;
        void* library = nullptr;  // libX11, held while the connection is open
        void* display = nullptr;
    };
    static void close(Reply& r);
    std::future<Reply> pending_;
    bool done_ = false, dri_ = false;
};

// Whether this user can open a GPU render node (/dev/dri/renderD*).
bool gpuRenderNode();

// Whether a GL_RENDERER string names a software rasteriser.
bool isSoftwareRasteriser(const std::string& glRenderer);

}  // namespace engine::sdl
