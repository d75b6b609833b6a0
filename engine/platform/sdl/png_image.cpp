/*
 * Reads and writes PNG files, and tests pixels for a single colour or full opacity. Whole pictures
 * go through libpng's simplified interface, while the one-colour test on a file uses the
 * row-by-row interface and so needs just one row in memory. decodePng opens its file twice, first
 * for the size and then for the pixels. Both ways of saving share one writer and differ in who
 * owns the file.
 */
#include "engine/platform/sdl/png_image.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace engine::sdl {

namespace {

// The renderer's ARGB8888 as bytes in memory on this machine.
constexpr png_uint_32 kFormat = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// Holds libpng's read state for one file. The destructor frees it on each return path, also when
// only the header was read.
struct Reader {
    png_image image{};
    Reader() { image.version = PNG_IMAGE_VERSION; }
    ~Reader() { png_image_free(&image); }
    bool begin(const std::string& file, std::string& error) {
        if (!png_image_begin_read_from_file(&image, file.c_str())) {
            error = image.message[0] ? image.message : "not a PNG file";
            return false;
        }
        // Set after the header is read, since that step fills in the file's own format; the
        // finishing read then converts to this one.
        image.format = kFormat;
        return true;
    }
};

}  // namespace

bool pngSize(const std::string& file, int& width, int& height, std::string& error) {
    Reader r;
    if (!r.begin(file, error)) return false;
    width = static_cast<int>(r.image.width);
    height = static_cast<int>(r.image.height);
    return true;
}

bool decodePngInto(const std::string& file, void* out, int pitch, std::string& error) {
    Reader r;
    if (!r.begin(file, error)) return false;
    // The stride counts components, which are single bytes in this format, so the byte pitch fits
    // as it is. Being positive, it puts the top row first.
    if (!png_image_finish_read(&r.image, nullptr, out, static_cast<png_int_32>(pitch), nullptr)) {
        error = r.image.message;
        return false;
    }
    return true;
}

// Works by comparing each pixel with the first one and stops at the first difference. `pixel` may
// have been written even when the result is false, so use it only after true.
bool pngOneColour(const std::string& file, uint32_t& pixel) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    // A file it cannot read is the whole-picture decoder's to report.
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint32_t> row;
    bool same = false;
    // libpng reports errors by jumping back here, which leads to the else branch and then to the
    // shared cleanup.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // Only what reads the same as the whole-picture decoder without
        // further thought: no interlacing, no gamma or profile of its own.
        if (w > 0 && h > 0 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
            !png_get_valid(png, info, PNG_INFO_gAMA) && !png_get_valid(png, info, PNG_INFO_iCCP)) {
            // These bring each kind of PNG to four 8-bit channels: palettes, low-depth grey and
            // transparency entries are expanded, 16-bit samples cut to 8, grey spread to RGB, and
            // a missing alpha filled with 0xFF.
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            // ARGB8888 lies in little-endian memory as B, G, R, A, while libpng delivers R, G, B,
            // A.
            if (SDL_BYTEORDER == SDL_LIL_ENDIAN)
                png_set_bgr(png);
            else
                png_set_swap_alpha(png);
            png_read_update_info(png, info);
            // Confirms that the conversions gave four bytes a pixel, so that a row fits the buffer
            // exactly.
            if (png_get_rowbytes(png, info) == w * 4) {
                row.resize(w);
                same = true;
                for (png_uint_32 y = 0; y < h && same; ++y) {
                    png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
                    if (y == 0) pixel = row[0];
                    for (uint32_t p : row)
                        if (p != pixel) {
                            same = false;
                            break;
                        }
                }
            }
        }
    } else {
        // After a jump the value of `same` is indeterminate, as it may have changed since setjmp,
        // so it is set again.
        same = false;
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(f);
    return same;
}

// Compares all 32 bits, alpha included: 0x00FFFFFF and 0x00000000 are both invisible yet count as
// different. `pixel` receives the first pixel even when the answer is false.
bool oneColour(const void* pixels, int width, int height, int pitch, uint32_t& pixel) {
    if (width <= 0 || height <= 0) return false;
    pixel = *static_cast<const uint32_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < width; ++x)
            if (row[x] != pixel) return false;
    }
    return true;
}

// The top byte is alpha: 0x80FF0000 gives 0x80 and ends the search. A picture without pixels
// counts as opaque.
bool allOpaque(const void* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

DecodedImage decodePng(const std::string& file) {
    DecodedImage d;
    int w = 0, h = 0;
    if (!pngSize(file, w, h, d.error)) return d;
    // Widened before multiplying, because 50000 by 50000 would overflow an int.
    std::unique_ptr<uint32_t[]> px(new uint32_t[static_cast<size_t>(w) * static_cast<size_t>(h)]);
    if (!decodePngInto(file, px.get(), w * 4, d.error)) return d;
    // Filled in only after a full decode, so a failed result keeps size 0 and null pixels beside
    // its error.
    d.width = w, d.height = h;
    d.opaque = allOpaque(px.get(), w, h, w * 4);
    d.pixels = std::move(px);
    return d;
}

namespace {

bool writePng(SDL_Surface* surface, FILE* file) {
    // The copy gives libpng one known layout whatever the surface's format; the caller's surface
    // stays as it was.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(argb->w);
    image.height = static_cast<png_uint_32>(argb->h);
    image.format = kFormat;
    const bool ok = png_image_write_to_stdio(&image, file, 0, argb->pixels, argb->pitch, nullptr) != 0;
    png_image_free(&image);
    SDL_FreeSurface(argb);
    return ok;
}

}  // namespace

bool savePng(SDL_Surface* surface, const std::string& path) {
    if (!surface) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = writePng(surface, file);
    // fclose stands first so that it runs even after a failed write. It also flushes the buffer,
    // so a full disk may show only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool savePng(SDL_Surface* surface, int fd) {
    if (!surface) return false;
    // fclose closes the descriptor under its stream, so the stream gets a duplicate and the
    // caller's stays open.
    int own = dup(fd);
    FILE* file = own >= 0 ? fdopen(own, "wb") : nullptr;
    if (!file) {
        if (own >= 0) close(own);
        return false;
    }
    bool ok = writePng(surface, file);
    return std::fclose(file) == 0 && ok;
}

}  // namespace engine::sdl
