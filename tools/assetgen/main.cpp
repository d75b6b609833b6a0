// assetgen: paints and synthesises every image and sound of Sweet Link.
//
//   assetgen --out DIR [--review DIR]  write images/, musics/ and contact-sheet.png
//                                      into DIR (and mock screens into the review DIR)
//   assetgen --manifest                print "name width height" for every file
//                                      (sounds have no size: "name 0 0")
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "manifest.h"
#include "review.h"
#include "sound.h"

namespace {

constexpr const char* kUsage = "usage: assetgen --out DIR [--review DIR] | --manifest\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

void printManifest() {
    for (const auto& a : art::imageManifest()) std::printf("%s %d %d\n", a.name.c_str(), a.width, a.height);
    for (const auto& s : art::soundManifest()) std::printf("%s 0 0\n", s.name.c_str());
}

void generate(const std::string& out, const std::string& review) {
    namespace fs = std::filesystem;
    art::Library lib;
    for (const auto& a : art::imageManifest()) {
        art::Image img(a.width, a.height);
        a.paint(img);
        const fs::path path = fs::path(out) / a.name;
        fs::create_directories(path.parent_path());
        img.save(path.string());
        lib.emplace(a.name, std::move(img));
    }
    for (const auto& s : art::soundManifest()) {
        const fs::path path = fs::path(out) / s.name;
        fs::create_directories(path.parent_path());
        // The background loop is long: a lower rate keeps it small and quick to encode.
        art::writeMp3(path.string(), s.synth(), s.name == "musics/lisent.mp3" ? 80 : 112);
    }
    art::writeContactSheet(lib, (fs::path(out) / "contact-sheet.png").string());
    if (!review.empty()) {
        fs::create_directories(review);
        art::writeMockScreens(lib, review);
    }
}

// Lets go of the font and drawing caches, so leak checkers see only our own memory.
void releaseLibraries() {
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, review;
    bool manifest = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--manifest"))
            manifest = true;
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--review") && i + 1 < argc)
            review = argv[++i];
        else
            return usage();
    }
    if (manifest == !out.empty()) return usage();
    try {
        if (manifest)
            printManifest();
        else
            generate(out, review);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    releaseLibraries();
    return 0;
}
