// PNG files through libpng itself: the game's art is all PNG, and SDL2_image
// would map JPEG, TIFF and WebP libraries besides at every start. Pixels are
// ARGB8888 (SDL_PIXELFORMAT_ARGB8888, straight alpha) as the renderer uses
// them, decoded once with no converted copy.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace engine::sdl {

struct DecodedImage {
    int width = 0, height = 0;
    std::unique_ptr<uint32_t[]> pixels;  // width * height, rows top down
    bool opaque = false;                 // every pixel fully covering
    std::string error;                   // why there are no pixels
};

// Reads a PNG file's size without decoding it; false when it is no PNG.
bool pngSize(const std::string& file, int& width, int& height, std::string& error);
// Decodes a whole PNG file into `out` (rows of `pitch` bytes), which must hold its size.
bool decodePngInto(const std::string& file, void* out, int pitch, std::string& error);
// Decodes a whole PNG file.
DecodedImage decodePng(const std::string& file);
// Whether a PNG file is all one colour, and which (ARGB8888), read a row
// at a time: a full-window veil of one colour never takes its full size in
// memory. False for a file it cannot tell about cheaply (interlaced, with
// its own gamma or colour profile) as for one of several colours.
bool pngOneColour(const std::string& file, uint32_t& pixel);
// Whether every pixel of an ARGB8888 picture is the same; `pixel` is then that one.
bool oneColour(const void* pixels, int width, int height, int pitch, uint32_t& pixel);
// Whether every pixel of an ARGB8888 picture is fully opaque.
bool allOpaque(const void* pixels, int width, int height, int pitch);

// Writes a surface as a PNG file, or to an open file descriptor (left open).
bool savePng(SDL_Surface* surface, const std::string& path);
bool savePng(SDL_Surface* surface, int fd);

}  // namespace engine::sdl
