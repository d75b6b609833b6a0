// The floor for our figures: the least an SDL2 program can do to show 100
// rotated textured quads (80 x 80 pixels each) at 60 frames a second. Prints
// one JSON line: the wall clock of its first present (so that a launcher can
// time it from exec like the game), draw milliseconds per frame, peak memory.
// --area draws as many quads as cover that many pixels, to hold a screen of
// the game against the same pixel area. With SDL_RENDER_DRIVER=opengl the
// window is made for OpenGL from the start, as the game's is.
//   floor [--seconds S] [--offscreen] [--quads N | --area PIXELS]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

long peakKiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

double pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}
}  // namespace

int main(int argc, char** argv) {
    auto start = Clock::now();
    double seconds = 5;
    bool offscreen = false;
    int quads = 100;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--offscreen"))
            offscreen = true;
        else if (!std::strcmp(argv[i], "--quads") && i + 1 < argc)
            quads = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--area") && i + 1 < argc)
            quads = std::max(1, static_cast<int>(std::lround(std::atof(argv[++i]) / (80.0 * 80.0))));
    }
    // The software renderer presents through X's framebuffer, not through OpenGL.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && !std::strcmp(driver, "software"))
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const bool gl = driver && !std::strncmp(driver, "opengl", 6);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* r = nullptr;
    if (offscreen) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 480, 800, 32, SDL_PIXELFORMAT_RGBA32);
        r = SDL_CreateSoftwareRenderer(surface);
    } else {
        win = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 480, 800,
                               SDL_WINDOW_SHOWN | (gl ? SDL_WINDOW_OPENGL : 0));
        r = SDL_CreateRenderer(win, -1, SDL_RENDERER_PRESENTVSYNC);
    }
    if (!r) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    // A 64x64 soft disc texture.
    SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint32*>(img->pixels);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double d = std::hypot(x - 31.5, y - 31.5) / 32;
            Uint8 a = d < 1 ? static_cast<Uint8>(255 * (1 - d * d)) : 0;
            px[y * 64 + x] = SDL_MapRGBA(img->format, 240, 120, 60, a);
        }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, img);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);

    std::vector<double> drawMs;
    double firstFrameMs = -1, firstPresentUnixMs = -1;
    auto loopStart = Clock::now();
    const auto interval = std::chrono::microseconds(16667);
    auto next = Clock::now();
    bool quit = false;
    for (long frame = 0; !quit; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        auto t0 = Clock::now();
        SDL_SetRenderDrawColor(r, 30, 20, 50, 255);
        SDL_RenderClear(r);
        std::vector<SDL_Vertex> v;
        v.reserve(static_cast<size_t>(quads) * 6);
        for (int q = 0; q < quads; ++q) {
            float cx = 40 + static_cast<float>((q % 10) * 44), cy = 60 + static_cast<float>((q / 10) * 70);
            float a = static_cast<float>(frame) * 0.05f + static_cast<float>(q);
            float c = std::cos(a) * 40, s = std::sin(a) * 40;
            SDL_Vertex p[4] = {{{cx - c + s, cy - s - c}, {255, 255, 255, 255}, {0, 0}},
                               {{cx + c + s, cy + s - c}, {255, 255, 255, 255}, {1, 0}},
                               {{cx + c - s, cy + s + c}, {255, 255, 255, 255}, {1, 1}},
                               {{cx - c - s, cy - s + c}, {255, 255, 255, 255}, {0, 1}}};
            for (int k : {0, 1, 2, 0, 2, 3}) v.push_back(p[k]);
        }
        SDL_RenderGeometry(r, tex, v.data(), static_cast<int>(v.size()), nullptr, 0);
        if (!offscreen) SDL_RenderPresent(r);
        auto t1 = Clock::now();
        drawMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (firstFrameMs < 0) {
            firstFrameMs = std::chrono::duration<double, std::milli>(t1 - start).count();
            firstPresentUnixMs =
                std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
        }
        if (std::chrono::duration<double>(t1 - loopStart).count() >= seconds) break;
        next += interval;
        auto now = Clock::now();
        if (next > now)
            SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
        else
            next = now;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    std::printf(
        "{\"program\":\"floor\",\"renderer\":\"%s\",\"quads\":%d,\"frames\":%zu,\"first_frame_ms\":%.2f,\"first_"
        "present_unix_ms\":%.3f,"
        "\"draw_ms\":{\"median\":%.3f,\"p99\":%.3f,\"max\":%.3f},\"peak_rss_mib\":%.2f}\n",
        info.name ? info.name : "?", quads, drawMs.size(), firstFrameMs, firstPresentUnixMs, pct(drawMs, 0.5),
        pct(drawMs, 0.99), pct(drawMs, 1.0), static_cast<double>(peakKiB()) / 1024.0);
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(img);
    SDL_DestroyRenderer(r);
    if (win) SDL_DestroyWindow(win);
    if (surface) SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
