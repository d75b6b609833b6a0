// The busiest frame of the game, measured offscreen: every candy of the
// board is one kind and a cross special sits in the middle, so one link
// through all 49 cells fires both beams and clears the whole board with 49
// bursts and 49 pop-ups. Prints update and draw milliseconds per frame over
// the clears (median, p99, worst) and the quads drawn in the busiest frame.
// With --window the frames are drawn and presented in a real window with the
// renderer SDL_RENDER_DRIVER names (so OpenGL is really OpenGL), the way the
// game's window draws them; the renderer used is printed.
//   busiest [--rounds N] [--window]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/headless.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/render.h"
#include "game/app/script_commands.h"
#include "game/board/games.h"
#include "game/rules/board_layout.h"
#include "game/state/stored_keys.h"

namespace {
using Clock = std::chrono::steady_clock;

// Counts what a frame asks to draw.
struct QuadCounter : engine::Renderer {
    long quads = 0;
    void drawImage(const engine::Texture&, const engine::Rect&, engine::Size, const engine::Affine&, engine::Tint,
                   engine::Blend) override {
        ++quads;
    }
    void fillRect(engine::Size, const engine::Affine&, engine::Tint) override { ++quads; }
    void drawText(const engine::TextLabel&, const engine::Affine&, engine::Tint) override { ++quads; }
};

double pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

engine::Vec2 centre(int c, int r) {
    board::Point p = board::cellCentre(c, r);
    return {p.x, p.y};
}

Games* games() {
    auto* s = engine::director().runningScene();
    return s && !s->children().empty() ? dynamic_cast<Games*>(s->children().front()) : nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: busiest [--rounds N] [--window]\n";
    int rounds = 30;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--window")) {
            window = true;
        } else {
            std::fprintf(stderr, "busiest: unknown argument %s\n%s", argv[i], usage);
            return 2;
        }
    }
    engine::HeadlessRuntime::Options o;
    o.assets = SWEETLINK_ASSET_DIR;
    o.text = engine::sdl::ttfTextMeasure();
    engine::HeadlessRuntime rt(o);
    rt.settings().setInt(stored::kItemTutorialDone, 1);
    rt.settings().setInt(stored::kBigPackGiven, 1);
    rt.settings().setBool(stored::kEffects, false);
    rt.runScene(engine::Scene::create());
    startLevelNow(1, 0);
    rt.advance(2.2);
    engine::sdl::Offscreen screen({480, 800});
    // The window, when asked for: created for OpenGL from the start when that is the renderer.
    SDL_Window* win = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<engine::sdl::SdlRenderer> windowRenderer;
    if (window) {
        const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        const bool gl = hint && !std::strncmp(hint, "opengl", 6);
        if (hint && !std::strcmp(hint, "software"))
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 ||
            !(win = SDL_CreateWindow("busiest", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 480, 800,
                                     SDL_WINDOW_SHOWN | (gl ? SDL_WINDOW_OPENGL : 0))) ||
            !(sdlRenderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_PRESENTVSYNC))) {
            std::fprintf(stderr, "busiest: no window: %s\n", SDL_GetError());
            return 1;
        }
        windowRenderer = std::make_unique<engine::sdl::SdlRenderer>(sdlRenderer);
    }
    auto draw1 = [&] {
        if (!window) return screen.render(engine::director());
        windowRenderer->drawFrame(engine::director());
        SDL_RenderPresent(sdlRenderer);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    };
    std::vector<double> update, draw;
    long busiestQuads = 0;
    for (int round = 0; round < rounds; ++round) {
        Games* g = games();
        if (!g) return 1;
        while (g->run().busy) rt.frame();
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) g->layCandy(c, r, 0, 0);
        g->layCandy(3, 3, 0, 301);  // a cross special on the link
        // A snake through every cell: rows left to right, then right to left.
        std::vector<engine::Vec2> path;
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 7; ++k) path.push_back(centre(r % 2 ? 6 - k : k, r));
        engine::director().touch(engine::TouchPhase::Began, path[0]);
        for (size_t i = 1; i < path.size(); ++i) engine::director().touch(engine::TouchPhase::Moved, path[i]);
        engine::director().touch(engine::TouchPhase::Ended, path.back());
        // The clear and its effects run for 0.6 s; measure those frames.
        for (int f = 0; f < 40; ++f) {
            auto t0 = Clock::now();
            rt.frame();
            auto t1 = Clock::now();
            draw1();
            auto t2 = Clock::now();
            update.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            if (std::getenv("BUSIEST_TRACE") && round == 2)
                std::fprintf(stderr, "frame %2d draw %.2f ms\n", f, draw.back());
            if (const char* shot = std::getenv("BUSIEST_SHOT"); shot && round == 0 && f == 11) screen.savePng(shot);
            QuadCounter count;
            engine::director().draw(count);
            busiestQuads = std::max(busiestQuads, count.quads);
        }
        rt.advance(1.0);
    }
    std::string rendererName = "offscreen software";
    if (window) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdlRenderer, &info);
        rendererName = info.name ? info.name : "?";
    }
    std::printf(
        "{\"program\":\"busiest\",\"renderer\":\"%s\",\"frames\":%zu,\"quads\":%ld,"
        "\"update_ms\":{\"median\":%.3f,\"p99\":%.3f,\"max\":%.3f},"
        "\"draw_ms\":{\"median\":%.3f,\"p99\":%.3f,\"max\":%.3f}}\n",
        rendererName.c_str(), update.size(), busiestQuads, pct(update, 0.5), pct(update, 0.99), pct(update, 1),
        pct(draw, 0.5), pct(draw, 0.99), pct(draw, 1));
    windowRenderer.reset();
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    if (win) SDL_DestroyWindow(win);
    return 0;
}
