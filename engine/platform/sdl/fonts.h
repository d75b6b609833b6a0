// Fonts for text labels: a face found through fontconfig for the family the
// game names (a metric-compatible one for "Arial"), and for text that face
// cannot show (the Chinese hints) a face that covers every character, drawn
// through FreeType.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/geometry.h"

struct SDL_Surface;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_GlyphRec_* FT_Glyph;

namespace engine::sdl {

// One face at one size in pixels, laying out and drawing single lines of
// text through FreeType. The game's texts need no shaping: each character
// is its face's glyph for it, spaced by the hinted advances and the face's
// kerning.
class Font {
public:
    explicit Font(FT_Face face);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The face's ascent and descent at this size, in whole pixels.
    int height() const { return height_; }
    // From one line's top to the next one's.
    int lineSkip() const { return lineSkip_; }
    // Pixels the line covers across, from its first inked or advanced
    // pixel to its last.
    int width(const std::string& utf8line);
    // The line in white, its coverage in alpha, `height()` tall and
    // `width()` wide, with `ring` pixels more on every side. With a ring,
    // the glyphs' outlines are drawn stroked that wide instead of the glyphs.
    // Null when out of memory.
    SDL_Surface* render(const std::string& utf8line, int ring);

private:
    struct Glyph {
        long pen = 0;                // 26.6 pixels from the line's start
        FT_Glyph outline = nullptr;  // kept only when the line is drawn
    };
    // Where each glyph goes, and the pixels the line spans across; with
    // `keep`, each glyph's outline too (the caller frees them).
    std::vector<Glyph> layout(const std::string& utf8line, int& left, int& right, bool keep);

    FT_Face face_;
    int ascent_ = 0, height_ = 0, lineSkip_ = 0;
};

class FontBook {
public:
    static FontBook& get();

    // The font to draw this text with at a size in pixels; null when no font
    // file can be found or opened.
    Font* fontFor(const std::string& utf8, const std::string& family, int pixelSize);
    // The file of the face chosen for the text (empty when none).
    std::string fileFor(const std::string& utf8, const std::string& family);
    // Size of the text in pixels at that font size: widest line by the
    // height of all lines. Zero when no font exists.
    Size measure(const std::string& utf8, const std::string& family, int pixelSize);

private:
    FontBook();
    ~FontBook();
    struct Face {
        std::string file;
        int index = 0;
        void* charset = nullptr;  // FcCharSet*, owned
    };
    const Face* primary(const std::string& family);
    const Face* faceFor(const std::string& utf8, const std::string& family);

    FT_Library freetype_ = nullptr;
    std::map<std::string, Face> families_;
    std::map<std::string, Face> fallbacks_;                                    // by family and text
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<Font>> open_;  // null: failed
    bool warned_ = false;
};

// The text's lines, split at '\n'.
std::vector<std::string> splitLines(const std::string& utf8);

}  // namespace engine::sdl
