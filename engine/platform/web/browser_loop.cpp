// The frame loop in the browser. The page calls in (platform.js): a frame
// when one is due, each pointer event, the page hidden or shown, the canvas
// resized. Each frame answers when the next one is wanted, so a still
// screen costs no frames at all.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/frame_pacer.h"
#include "engine/platform/web/browser.h"
#include "engine/platform/web/web_renderer.h"
#include "engine/view_fit.h"

// clang-format off
EM_JS(void, sl_js_request_frame, (), { Module.web.requestFrame(); });
EM_JS(void, sl_js_set_running, (int running), { Module.web.setRunning(!!running); });
EM_JS(double, sl_js_now, (), { return performance.now(); });
EM_JS(void, sl_js_start_failed, (const char* what), { Module.web.startFailed(UTF8ToString(what)); });
// clang-format on

namespace engine::web {

namespace {

class BrowserLoop {
public:
    BrowserLoop(Application& app, BrowserOptions options) : app_(app), options_(std::move(options)) {}

    bool start();
    // The next frame's wait in milliseconds: 0 at the next display frame,
    // negative when nothing is due until an event.
    double frame(double nowMs);
    void touch(TouchPhase phase, float cssX, float cssY, double nowMs);
    void cancelTouch();
    void setVisible(bool visible, double nowMs);
    void resize(float cssW, float cssH, int pixelW, int pixelH, Insets safe);
    void expose() { exposed_ = true; }
    long framesDrawn() const { return drawn_; }
    WebRenderer& renderer() { return renderer_; }
    double lastDrawMs() const { return lastDrawMs_; }
    double busiestMs() const { return busiestMs_; }
    long busiestQuads() const { return busiestQuads_; }
    void resetBusiest() { busiestMs_ = 0, busiestQuads_ = 0; }

private:
    Vec2 toPoints(float cssX, float cssY) const;
    void catchUp(double nowMs);
    bool scripted() const { return options_.wantsFrames && options_.wantsFrames(); }

    Application& app_;
    BrowserOptions options_;
    Director& director_ = Director::get();
    // The engine's pacing, on the page's clock in seconds.
    FramePacer pacer_{director_};
    WebRenderer renderer_;
    Size css_{480, 800};
    int pixelW_ = 480, pixelH_ = 800;
    Insets safe_;  // CSS pixels of the canvas under a notch or a home bar
    bool exposed_ = true, away_ = false, down_ = false;
    Vec2 lastTouch_;
    long drawn_ = 0;
    double lastDrawMs_ = 0, busiestMs_ = 0;
    long busiestQuads_ = 0;
};

BrowserLoop* loop = nullptr;

bool BrowserLoop::start() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.premultipliedAlpha = true;
    attrs.preserveDrawingBuffer = false;
    attrs.majorVersion = 2;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#game", &attrs);
    if (gl <= 0) {
        attrs.majorVersion = 1;
        gl = emscripten_webgl_create_context("#game", &attrs);
    }
    if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::fprintf(stderr, "sweetlink: this browser gives no WebGL\n");
        sl_js_start_failed("webgl");
        return false;
    }
    if (!renderer_.init()) {
        sl_js_start_failed("webgl");
        return false;
    }
    int w = 0, h = 0;
    emscripten_get_canvas_element_size("#game", &w, &h);
    double cw = 0, ch = 0;
    emscripten_get_element_css_size("#game", &cw, &ch);
    if (cw > 0 && ch > 0) css_ = {static_cast<float>(cw), static_cast<float>(ch)};
    if (w > 0 && h > 0) pixelW_ = w, pixelH_ = h;
    // The view is the game's own; the page shows it scaled by one factor to
    // fit, whatever its shape, and follows a phone turned or browser bars
    // coming and going.
    director_.createView("Sweet Link", options_.view);
    director_.setScreen(css_, css_.width > 0 ? static_cast<float>(pixelW_) / css_.width : 1);
    if (!app_.applicationDidFinishLaunching()) {
        sl_js_start_failed("start");
        return false;
    }
    pacer_.resetClock(sl_js_now() / 1000);
    sl_js_set_running(1);
    sl_js_request_frame();
    return true;
}

// The time asleep passes before an event that ends the sleep, so what a
// touch starts does not begin with the idle time behind it.
void BrowserLoop::catchUp(double nowMs) {
    if (away_ || !director_.animating()) return;
    if (pacer_.wakeUp(nowMs / 1000)) exposed_ = true;
}

double BrowserLoop::frame(double nowMs) {
    if (away_ || !director_.animating()) {
        // Nothing runs in the background and time away is not game time; a
        // script still gets its turns, so that it can bring the game back.
        pacer_.resetClock(nowMs / 1000);
        if (scripted()) {
            options_.onFrame();
            return 16;
        }
        return -1;
    }
    if (scripted()) {
        options_.onFrame();
        if (away_ || !director_.animating()) return scripted() ? 16 : -1;
    }
    pacer_.step(nowMs / 1000);
    if (director_.frameChanged() || exposed_) {
        double t0 = sl_js_now();
        const float px = css_.width > 0 ? static_cast<float>(pixelW_) / css_.width : 1;
        renderer_.drawFrame(director_, pixelW_, pixelH_,
                            {safe_.left * px, safe_.top * px, safe_.right * px, safe_.bottom * px});
        lastDrawMs_ = sl_js_now() - t0;
        if (lastDrawMs_ > busiestMs_) busiestMs_ = lastDrawMs_, busiestQuads_ = renderer_.quads();
        ++drawn_;
        // An image still on its way draws as nothing: draw again once it is here.
        exposed_ = renderer_.imagesPending() > 0;
    }
    // The display paces the frames while anything moves: the next one it shows.
    const FramePacer::Next next = pacer_.next(nowMs / 1000, nowMs / 1000, scripted());
    if (!next.sleep) return 0;
    return next.seconds ? *next.seconds * 1000 : -1;
}

Vec2 BrowserLoop::toPoints(float cssX, float cssY) const {
    return fitView(director_.windowSize(), css_.width, css_.height, safe_).toView(cssX, cssY);
}

void BrowserLoop::touch(TouchPhase phase, float cssX, float cssY, double nowMs) {
    if (away_) return;
    if (phase == TouchPhase::Began && down_) return;
    if (phase != TouchPhase::Began && !down_) return;
    catchUp(nowMs);
    down_ = phase != TouchPhase::Ended;
    lastTouch_ = toPoints(cssX, cssY);
    director_.touch(phase, lastTouch_);
    sl_js_request_frame();
}

void BrowserLoop::cancelTouch() {
    if (!down_) return;
    down_ = false;
    director_.touch(TouchPhase::Ended, lastTouch_);
    sl_js_request_frame();
}

void BrowserLoop::setVisible(bool visible, double nowMs) {
    if (!visible) {
        if (away_) return;
        catchUp(nowMs);
        cancelTouch();
        away_ = true;
        app_.applicationDidEnterBackground();
        sl_js_set_running(0);
        return;
    }
    if (!away_) return;
    away_ = false;
    exposed_ = true;
    pacer_.resetClock(nowMs / 1000);
    sl_js_set_running(1);
    app_.applicationWillEnterForeground();
    sl_js_request_frame();
}

void BrowserLoop::resize(float cssW, float cssH, int pixelW, int pixelH, Insets safe) {
    if (cssW <= 0 || cssH <= 0 || pixelW <= 0 || pixelH <= 0) return;
    css_ = {cssW, cssH};
    pixelW_ = pixelW, pixelH_ = pixelH;
    safe_ = safe;
    director_.setScreen(css_, static_cast<float>(pixelW) / cssW, safe_);
    exposed_ = true;
    sl_js_request_frame();
}

}  // namespace

bool startBrowser(Application& app, BrowserOptions options) {
    // No recorder: the page's script runner starts one when it is first used.
    setServices({webAudio(), localStorageSettings(), canvasTextMeasure(), static_cast<double>(std::time(nullptr))});
    static BrowserLoop instance(app, std::move(options));
    loop = &instance;
    return instance.start();
}

void requestFrame() {
    sl_js_request_frame();
}

void redraw() {
    if (loop) loop->expose();
    sl_js_request_frame();
}

void enterBackground() {
    if (loop) loop->setVisible(false, sl_js_now());
}

void enterForeground() {
    if (loop) loop->setVisible(true, sl_js_now());
}

}  // namespace engine::web

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE double sl_frame(double nowMs) {
    using engine::web::loop;
    return loop ? loop->frame(nowMs) : -1;
}

EMSCRIPTEN_KEEPALIVE void sl_touch(int phase, float x, float y, double nowMs) {
    using engine::web::loop;
    if (!loop || phase < 0 || phase > 3) return;
    if (phase == 3) {
        loop->cancelTouch();
        return;
    }
    loop->touch(static_cast<engine::TouchPhase>(phase), x, y, nowMs);
}

EMSCRIPTEN_KEEPALIVE void sl_visible(int visible, double nowMs) {
    if (engine::web::loop) engine::web::loop->setVisible(visible != 0, nowMs);
}

// The canvas's size in CSS pixels and in its buffer's, and the CSS pixels
// of it under a notch or a home bar on each side (the safe area's insets).
EMSCRIPTEN_KEEPALIVE void sl_resize(float cssW, float cssH, int pixelW, int pixelH, float left, float top, float right,
                                    float bottom) {
    if (engine::web::loop) engine::web::loop->resize(cssW, cssH, pixelW, pixelH, {left, top, right, bottom});
}

EMSCRIPTEN_KEEPALIVE void sl_expose() {
    if (engine::web::loop) engine::web::loop->expose();
}

// Figures for the page's tests and benchmarks: frames drawn, the last draw's
// milliseconds, its quads and draw calls, images still on their way, texts
// drawn, the view's size in points, and the slowest draw since the last
// reset with its quads.
EMSCRIPTEN_KEEPALIVE double sl_stat(int which) {
    using engine::web::loop;
    if (!loop) return 0;
    switch (which) {
        case 0:
            return static_cast<double>(loop->framesDrawn());
        case 1:
            return loop->lastDrawMs();
        case 2:
            return static_cast<double>(loop->renderer().quads());
        case 3:
            return static_cast<double>(loop->renderer().drawCalls());
        case 4:
            return loop->renderer().imagesPending();
        case 5:
            return static_cast<double>(loop->renderer().textRasterCount());
        case 6:
            return engine::director().windowSize().width;
        case 7:
            return engine::director().windowSize().height;
        case 8:
            return loop->busiestMs();
        case 9:
            return static_cast<double>(loop->busiestQuads());
        default:
            return 0;
    }
}

EMSCRIPTEN_KEEPALIVE void sl_stat_reset() {
    if (engine::web::loop) engine::web::loop->resetBusiest();
}

}  // extern "C"
