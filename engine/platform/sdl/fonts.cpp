/*
 * Turns text, a family name and a pixel size into measured or drawn lines. FontBook asks
 * fontconfig for the family's face, falls back to one covering the whole text when that face lacks
 * a character, and opens the file through FreeType as a Font. A Font lays a line out once per
 * call, and both measuring and drawing go through that same layout, so their widths agree. The
 * book is one shared object that caches the chosen faces and opened fonts until it is destroyed,
 * so the pointers it hands out are borrowed.
 */
#include "engine/platform/sdl/fonts.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cstdio>

#include "engine/platform/sdl/desktop.h"

namespace engine::sdl {

namespace {

// Code points of UTF-8 text; malformed bytes become U+FFFD.
std::vector<FcChar32> codePoints(const std::string& s) {
    std::vector<FcChar32> out;
    for (size_t i = 0; i < s.size();) {
        FcChar32 c;
        int len = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(s.data() + i), &c, static_cast<int>(s.size() - i));
        // A failed decode still consumes one byte, so the loop ends and can pick up again at the
        // next valid sequence.
        if (len <= 0) {
            c = 0xFFFD;
            len = 1;
        }
        out.push_back(c);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Control characters and DEL are neither laid out nor counted among the characters a face must
// cover, so a newline in a text does not force a fallback face.
bool printable(FcChar32 c) {
    return c >= 0x20 && c != 0x7F;
}

}  // namespace

// The result has one entry more than there are newlines: "a\n" gives "a" and "", and an empty text
// gives one empty line. FontBook::measure relies on there being at least one.
std::vector<std::string> splitLines(const std::string& utf8) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = utf8.find('\n', start);
        lines.push_back(utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Takes ownership of the face, which must already have its pixel size set because the metrics are
// read here once.
Font::Font(FT_Face face) : face_(face) {
    // Whole pixels, rounded up, from the face's design metrics scaled to this
    // size (a bitmap face has only its size's own).
    auto ceilPx = [](FT_Long v) { return static_cast<int>((v + 63) >> 6); };
    // FreeType's scaled metrics are in 1/64 pixel: 833 becomes (833 + 63) >> 6 = 14. The descender
    // is negative below the baseline, so subtracting it adds to the height.
    const FT_Size_Metrics& m = face->size->metrics;
    if (FT_IS_SCALABLE(face)) {
        ascent_ = ceilPx(FT_MulFix(face->ascender, m.y_scale));
        height_ = ceilPx(FT_MulFix(face->ascender - face->descender, m.y_scale));
        lineSkip_ = ceilPx(FT_MulFix(face->height, m.y_scale));
    } else {
        ascent_ = ceilPx(m.ascender);
        height_ = ceilPx(m.ascender - m.descender);
        lineSkip_ = ceilPx(m.height);
    }
    // A height of at least 1 lets callers read a zero height as "no font", and a skip no smaller
    // than the height keeps the boxes of successive lines from overlapping.
    height_ = std::max(height_, 1);
    lineSkip_ = std::max(lineSkip_, height_);
}

Font::~Font() {
    FT_Done_Face(face_);
}

// Walks the line with a pen in 1/64 pixel, adding kerning and then each glyph's advance. Both left
// and right start at 0, so left is never positive and right never negative. A character whose
// glyph does not load is left out.
std::vector<Font::Glyph> Font::layout(const std::string& utf8line, int& left, int& right, bool keep) {
    std::vector<Glyph> glyphs;
    left = 0, right = 0;
    long pen = 0;
    unsigned previous = 0;
    for (FcChar32 c : codePoints(utf8line)) {
        if (!printable(c)) continue;
        const unsigned index = FT_Get_Char_Index(face_, c);
        if (previous && index && FT_HAS_KERNING(face_)) {
            FT_Vector k;
            if (FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
        }
        // Embedded bitmaps are refused because stroking a ring needs outlines.
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0) continue;
        const FT_Glyph_Metrics& m = face_->glyph->metrics;
        // Rounds the glyph's position to a whole pixel: a pen of 100 gives 128, or 2 pixels, and
        // 95 gives 64. The pen itself stays unrounded, so the rounding does not add up along the
        // line.
        const long at = (pen + 32) & ~63L;
        FT_Glyph outline = nullptr;
        if (keep && FT_Get_Glyph(face_->glyph, &outline) != 0) outline = nullptr;
        glyphs.push_back({at, outline});
        // The span widens outwards to whole pixels. Ink may start before the origin: a bearing of
        // -10 at position 0 gives left = -1. On the right the larger of ink and advance counts, so
        // a trailing space has width.
        left = std::min(left, static_cast<int>((at + m.horiBearingX) >> 6));
        right = std::max({right, static_cast<int>((at + m.horiBearingX + m.width + 63) >> 6),
                          static_cast<int>((at + face_->glyph->advance.x + 63) >> 6)});
        pen += face_->glyph->advance.x;
        previous = index;
    }
    return glyphs;
}

// No outlines are kept, so there is nothing to free.
int Font::width(const std::string& utf8line) {
    int left, right;
    layout(utf8line, left, right, false);
    return right - left;
}

SDL_Surface* Font::render(const std::string& utf8line, int ring) {
    int left, right;
    const std::vector<Glyph> glyphs = layout(utf8line, left, right, true);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, right - left + 2 * ring), height_ + 2 * ring, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    FT_Stroker stroker = nullptr;
    // The stroker's radius is also in 1/64 pixel, so a ring of 2 is 128. It reaches that far from
    // the outline, which is why the surface has `ring` spare pixels on each side.
    if (s && ring > 0 && FT_Stroker_New(face_->glyph->library, &stroker) == 0)
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(ring) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                       0);
    // Transparent pixels are white too; only alpha varies across the surface.
    if (s) SDL_FillRect(s, nullptr, 0x00FFFFFF);
    // Runs even when the surface could not be made, because the outlines from layout must still be
    // freed.
    for (const Glyph& g : glyphs) {
        FT_Glyph glyph = g.outline;
        if (!glyph) continue;
        // With a ring, stroked first (a glyph that cannot be stroked is left
        // out); then turned into 8-bit coverage (glyphs load as outlines,
        // never as bitmaps). Each step frees what it replaces.
        const bool drawn = s && (ring == 0 || (stroker && FT_Glyph_Stroke(&glyph, stroker, 1) == 0));
        if (drawn && FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
            const FT_Bitmap& b = bitmap->bitmap;
            // Coverage joins by its maximum where glyphs overlap.
            const int x0 = ring + static_cast<int>(g.pen >> 6) - left + bitmap->left;
            // The baseline lies ascent_ rows below the ring, and top counts upwards from it: ring
            // 2, ascent 15 and top 11 start at row 6. Across, subtracting the non-positive left
            // shifts overhanging ink into the surface.
            const int y0 = ring + ascent_ - bitmap->top;
            for (int r = 0; r < static_cast<int>(b.rows); ++r) {
                const int y = y0 + r;
                // Ink beyond the surface is cut off here, as the height comes from the face's
                // metrics and not from the glyphs.
                if (y < 0 || y >= s->h) continue;
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
                const unsigned char* src = b.buffer + r * std::abs(b.pitch);
                for (int c = 0; c < static_cast<int>(b.width); ++c) {
                    const int x = x0 + c;
                    if (x < 0 || x >= s->w) continue;
                    const Uint32 a = src[c];
                    if (a > (row[x] >> 24)) row[x] = (a << 24) | 0x00FFFFFF;
                }
            }
        }
        // The variable holds whichever form the glyph last reached, outline, stroke or bitmap, so
        // one release is enough on each path.
        FT_Done_Glyph(glyph);
    }
    if (stroker) FT_Stroker_Done(stroker);
    return s;
}

FontBook& FontBook::get() {
    static FontBook book;
    return book;
}

FontBook::FontBook() {
    FcInit();
    if (FT_Init_FreeType(&freetype_) != 0) freetype_ = nullptr;
}

FontBook::~FontBook() {
    // The fonts must go before the library: FT_Done_FreeType frees faces still open, and Font's
    // destructor would then free them again. Likewise the charsets are released before FcFini.
    open_.clear();
    if (freetype_) FT_Done_FreeType(freetype_);
    for (auto* faces : {&families_, &fallbacks_})
        for (auto& [key, face] : *faces)
            if (face.charset) FcCharSetDestroy(static_cast<FcCharSet*>(face.charset));
    FcFini();
}

// Finds fontconfig's best match for the family and remembers it, a failure being kept as an entry
// with an empty file. The pointer stays valid because map nodes do not move and nothing erases
// them.
const FontBook::Face* FontBook::primary(const std::string& family) {
    auto it = families_.find(family);
    if (it != families_.end()) return it->second.file.empty() ? nullptr : &it->second;
    Face face;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            FcCharSet* cs = nullptr;
            // The file name and charset belong to the match, so the name is copied and a reference
            // to the charset taken before the pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                face.file = reinterpret_cast<char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch) face.charset = FcCharSetCopy(cs);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    auto& stored = families_[family] = face;
    return stored.file.empty() ? nullptr : &stored;
}

// Gathers the distinct printable characters and tries the family's own face first. Only text it
// cannot cover reaches the fallback cache; an empty text needs nothing and gets the family's face
// if that has a charset.
const FontBook::Face* FontBook::faceFor(const std::string& utf8, const std::string& family) {
    const Face* first = primary(family);
    FcCharSet* need = FcCharSetCreate();
    for (FcChar32 c : codePoints(utf8))
        if (printable(c)) FcCharSetAddChar(need, c);
    if (first && first->charset && FcCharSetIsSubset(need, static_cast<FcCharSet*>(first->charset))) {
        FcCharSetDestroy(need);
        return first;
    }
    // The separator keeps "ab" with "c" apart from "a" with "bc".
    std::string key = family + '\x1f' + utf8;
    if (auto it = fallbacks_.find(key); it != fallbacks_.end()) {
        FcCharSetDestroy(need);
        return &it->second;
    }
    // The game's face cannot show every character: take the first face, in
    // fontconfig's order of preference for that family, that shows them all.
    Face found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
        FcPatternAddCharSet(pattern, FC_CHARSET, need);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcCharSet* cs = nullptr;
                FcChar8* file = nullptr;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch) continue;
                // Listing the characters in the pattern only influences the order, so full
                // coverage is checked for each candidate.
                if (!FcCharSetIsSubset(need, cs)) continue;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
                found.file = reinterpret_cast<char*>(file);
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &found.index);
                found.charset = FcCharSetCopy(cs);
                break;
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pattern);
    }
    FcCharSetDestroy(need);
    // No face shows everything: the game's face draws what it can.
    if (found.file.empty() && first) {
        found.file = first->file;
        found.index = first->index;
        // Takes a reference of its own, since the destructor releases the charset of each entry in
        // both maps.
        found.charset = first->charset ? FcCharSetCopy(static_cast<FcCharSet*>(first->charset)) : nullptr;
    }
    if (found.file.empty()) return nullptr;
    return &(fallbacks_[key] = found);
}

std::string FontBook::fileFor(const std::string& utf8, const std::string& family) {
    const Face* face = faceFor(utf8, family);
    return face ? face->file : std::string();
}

// Fonts are keyed by file, face index and size, so families that resolve to the same face share
// one. The book owns the result.
Font* FontBook::fontFor(const std::string& utf8, const std::string& family, int pixelSize) {
    if (!freetype_) return nullptr;
    const Face* face = faceFor(utf8, family);
    if (!face) {
        if (!warned_) std::fprintf(stderr, "sweetlink: no font found for \"%s\"; text is not drawn\n", family.c_str());
        warned_ = true;
        return nullptr;
    }
    pixelSize = std::max(1, pixelSize);
    auto key = std::make_tuple(face->file, face->index, pixelSize);
    if (auto it = open_.find(key); it != open_.end()) return it->second.get();
    FT_Face ft = nullptr;
    FT_Error error = FT_New_Face(freetype_, face->file.c_str(), face->index, &ft);
    if (error == 0) {
        error = FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize));
        if (error != 0) FT_Done_Face(ft);
    }
    if (error != 0 && !warned_) {
        std::fprintf(stderr, "sweetlink: cannot open font %s (FreeType error %d)\n", face->file.c_str(), error);
        warned_ = true;
    }
    // The entry is made even on failure; its null stops later calls from opening the file again.
    auto& font = open_[key];
    if (error == 0) font = std::make_unique<Font>(ft);
    return font.get();
}

// One font serves all lines, chosen for the whole text. Empty lines add height but no width: three
// lines at height 18 and skip 20 give 18 + 2 * 20 = 58.
Size FontBook::measure(const std::string& utf8, const std::string& family, int pixelSize) {
    Font* font = fontFor(utf8, family, pixelSize);
    if (!font) return {0, 0};
    auto lines = splitLines(utf8);
    int widest = 0;
    for (const auto& line : lines)
        if (!line.empty()) widest = std::max(widest, font->width(line));
    int height = font->height() + static_cast<int>(lines.size() - 1) * font->lineSkip();
    return {static_cast<float>(widest), static_cast<float>(height)};
}

namespace {

class TtfTextMeasure : public TextMeasure {
public:
    Size measure(const std::string& utf8, const std::string& font, float size) override {
        int px = static_cast<int>(size + 0.5f);
        Size s = FontBook::get().measure(utf8, font, px);
        // A font's height is at least 1, so zero here means no font was available, and the
        // estimate is used instead.
        if (s.height <= 0) return fallback_.measure(utf8, font, size);
        return s;
    }

private:
    EstimatedTextMeasure fallback_;
};

}  // namespace

std::shared_ptr<TextMeasure> ttfTextMeasure() {
    return std::make_shared<TtfTextMeasure>();
}

}  // namespace engine::sdl
