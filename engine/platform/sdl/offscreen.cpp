/*
 * Draws a director's frame without a window: SDL's software renderer paints into a surface in
 * memory, which can then be saved as a PNG or read pixel by pixel. Construction builds surface,
 * SDL renderer and SdlRenderer in turn and stops at the first failure, so the other methods test
 * for what they need before using it.
 */
#include <SDL.h>
#include <unistd.h>

#include <cstdio>

#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/png_image.h"
#include "engine/platform/sdl/sdl_renderer.h"

namespace engine::sdl {

// Adding 0.5 before the cast rounds to the nearest pixel: 333 points at 1.5 give 499.5, so 500.
Offscreen::Offscreen(Size windowPoints, float pixelsPerPoint)
    : width_(static_cast<int>(windowPoints.width * pixelsPerPoint + 0.5f)),
      height_(static_cast<int>(windowPoints.height * pixelsPerPoint + 0.5f)) {
    if (width_ <= 0 || height_ <= 0) return;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return;
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) return;
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
}

Offscreen::~Offscreen() {
    // Goes first, because its destructor still destroys textures that belong to the SDL renderer.
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<Offscreen> Offscreen::forScreen(const Director& director) {
    return std::make_unique<Offscreen>(director.screenSize(), director.screenPixelRatio());
}

void Offscreen::render(Director& director) {
    if (!renderer_) return;
    renderer_->beginFrame(director.windowSize());
    director.draw(*renderer_);
    renderer_->endFrame();
}

bool Offscreen::savePng(const std::string& path) {
    return engine::sdl::savePng(surface_, path);
}

bool Offscreen::savePng(int fd) {
    return engine::sdl::savePng(surface_, fd);
}

Pixel Offscreen::pixel(int x, int y) const {
    Pixel p;
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return p;
    // y counts from the bottom, rows from the top: with a height of 480, y = 0 reads row 479.
    int row = height_ - 1 - y;
    const auto* line = static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(row) * surface_->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(line)[x];
    SDL_GetRGBA(value, surface_->format, &p.r, &p.g, &p.b, &p.a);
    return p;
}

}  // namespace engine::sdl
