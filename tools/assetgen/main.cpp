// assetgen: paints and synthesises every image and sound of Sweet Link.
//
//   assetgen --out DIR                 write images/, musics/, lang/<code>/images/
//                                      and contact-sheet.png into DIR
//   assetgen --manifest                print "name width height" for every file,
//                                      a language's own pictures as
//                                      "lang/<code>/images/..." (sounds: "name 0 0")
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "manifest.h"
#include "pictures.h"
#include "review.h"
#include "sound.h"
#include "words.h"

namespace {

constexpr const char* kUsage = "usage: assetgen --out DIR | --manifest\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// The picture in one language, and whether any of its words were that
// language's own.
art::Image paintIn(const art::ImageAsset& a, art::Lang lang, bool& translated) {
    art::setLanguage(lang);
    const int before = art::translatedCount();
    art::Image img(a.width, a.height);
    a.paint(img);
    translated = art::translatedCount() != before;
    art::setLanguage(art::Lang::Zh);
    return img;
}

// Where a language's own version of a file goes: lang/<code>/ mirrors the
// asset folder (the engine's assetPath() reads it the same way).
std::string languageFile(art::Lang lang, const std::string& name) {
    return std::string("lang/") + art::languageCode(lang) + "/" + name;
}

void printManifest() {
    for (const auto& a : art::imageManifest()) {
        std::printf("%s %d %d\n", a.name.c_str(), a.width, a.height);
        for (art::Lang lang : art::languages()) {
            bool translated = false;
            if (lang != art::Lang::Zh) paintIn(a, lang, translated);
            if (translated) std::printf("%s %d %d\n", languageFile(lang, a.name).c_str(), a.width, a.height);
        }
    }
    std::printf("%s 512 512\n", art::kAppIconSvg);
    for (const auto& s : art::soundManifest()) std::printf("%s 0 0\n", s.name.c_str());
}

void generate(const std::string& out) {
    namespace fs = std::filesystem;
    auto save = [&](const art::Image& img, const std::string& name) {
        const fs::path path = fs::path(out) / name;
        fs::create_directories(path.parent_path());
        img.save(path.string());
    };
    // Chinese is the shared set; each other language keeps the pictures
    // whose words it changed, under lang/<code>/. The contact sheet shows
    // every file, the languages' own ones after the shared (by their names).
    art::Library lib;
    for (art::Lang lang : art::languages())
        for (const auto& a : art::imageManifest()) {
            bool translated = false;
            art::Image img = paintIn(a, lang, translated);
            if (lang != art::Lang::Zh && !translated) continue;
            const std::string name = lang == art::Lang::Zh ? a.name : languageFile(lang, a.name);
            save(img, name);
            lib.emplace(name, std::move(img));
        }
    for (const auto& s : art::soundManifest()) {
        const fs::path path = fs::path(out) / s.name;
        fs::create_directories(path.parent_path());
        // The background loop is long: a lower rate keeps it small and quick to encode.
        art::writeMp3(path.string(), s.synth(), s.name == "musics/lisent.mp3" ? 80 : 112);
    }
    art::writeAppIconSvg((fs::path(out) / art::kAppIconSvg).string());
    art::writeContactSheet(lib, (fs::path(out) / "contact-sheet.png").string());
}

// Lets go of the font and drawing caches, so leak checkers see only our own memory.
void releaseLibraries() {
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    bool manifest = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--manifest"))
            manifest = true;
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else
            return usage();
    }
    if (manifest == !out.empty()) return usage();
    try {
        if (manifest)
            printManifest();
        else
            generate(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    releaseLibraries();
    return 0;
}
