#include "engine/platform/sdl/fonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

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
        if (len <= 0) {
            c = 0xFFFD;
            len = 1;
        }
        out.push_back(c);
        i += static_cast<size_t>(len);
    }
    return out;
}

bool printable(FcChar32 c) {
    return c >= 0x20 && c != 0x7F;
}

}  // namespace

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

FontBook& FontBook::get() {
    static FontBook book;
    return book;
}

FontBook::FontBook() {
    FcInit();
    ttfReady_ = TTF_WasInit() > 0 || TTF_Init() == 0;
}

FontBook::~FontBook() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
    if (ttfReady_) TTF_Quit();
    for (auto* faces : {&families_, &fallbacks_})
        for (auto& [key, face] : *faces)
            if (face.charset) FcCharSetDestroy(static_cast<FcCharSet*>(face.charset));
    FcFini();
}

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

const FontBook::Face* FontBook::faceFor(const std::string& utf8, const std::string& family) {
    const Face* first = primary(family);
    FcCharSet* need = FcCharSetCreate();
    for (FcChar32 c : codePoints(utf8))
        if (printable(c)) FcCharSetAddChar(need, c);
    if (first && first->charset && FcCharSetIsSubset(need, static_cast<FcCharSet*>(first->charset))) {
        FcCharSetDestroy(need);
        return first;
    }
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
        found.charset = first->charset ? FcCharSetCopy(static_cast<FcCharSet*>(first->charset)) : nullptr;
    }
    if (found.file.empty()) return nullptr;
    return &(fallbacks_[key] = found);
}

std::string FontBook::fileFor(const std::string& utf8, const std::string& family) {
    const Face* face = faceFor(utf8, family);
    return face ? face->file : std::string();
}

TTF_Font* FontBook::fontFor(const std::string& utf8, const std::string& family, int pixelSize) {
    if (!ttfReady_) return nullptr;
    const Face* face = faceFor(utf8, family);
    if (!face) {
        if (!warned_) std::fprintf(stderr, "sweetlink: no font found for \"%s\"; text is not drawn\n", family.c_str());
        warned_ = true;
        return nullptr;
    }
    pixelSize = std::max(1, pixelSize);
    auto key = std::make_tuple(face->file, face->index, pixelSize);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face->file.c_str(), pixelSize, face->index);
    if (!font && !warned_) {
        std::fprintf(stderr, "sweetlink: cannot open font %s: %s\n", face->file.c_str(), TTF_GetError());
        warned_ = true;
    }
    open_[key] = font;
    return font;
}

Size FontBook::measure(const std::string& utf8, const std::string& family, int pixelSize) {
    TTF_Font* font = fontFor(utf8, family, pixelSize);
    if (!font) return {0, 0};
    auto lines = splitLines(utf8);
    int widest = 0;
    for (const auto& line : lines) {
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    int height = TTF_FontHeight(font) + static_cast<int>(lines.size() - 1) * TTF_FontLineSkip(font);
    return {static_cast<float>(widest), static_cast<float>(height)};
}

namespace {

class TtfTextMeasure : public TextMeasure {
public:
    Size measure(const std::string& utf8, const std::string& font, float size) override {
        int px = static_cast<int>(size + 0.5f);
        Size s = FontBook::get().measure(utf8, font, px);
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
