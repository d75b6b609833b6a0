// Fonts for text labels: a face found through fontconfig for the family the
// game names (a metric-compatible one for "Arial"), and for text that face
// cannot show (the Chinese hints) a face that covers every character.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/geometry.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

class FontBook {
public:
    static FontBook& get();

    // The font to draw this text with at a size in pixels; null when no font
    // file can be found or opened.
    TTF_Font* fontFor(const std::string& utf8, const std::string& family, int pixelSize);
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

    bool ttfReady_ = false;
    std::map<std::string, Face> families_;
    std::map<std::string, Face> fallbacks_;  // by family and text
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open_;
    bool warned_ = false;
};

// The text's lines, split at '\n'.
std::vector<std::string> splitLines(const std::string& utf8);

}  // namespace engine::sdl
