// assetgen: paints and synthesises every image and sound of Sweet Link.
//
//   assetgen --out DIR                 write images/, musics/, lang/<code>/images/,
//                                      the pictures at 2x and 3x (2x/..., 3x/...),
//                                      pictures.list and contact-sheet.png into DIR
//   assetgen --manifest                print "name width height" for every file,
//                                      in pixels: a language's own pictures as
//                                      "lang/<code>/images/...", a density's as
//                                      "2x/images/..." (sounds: "name 0 0")
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// The picture in one language at one density, and whether any of its words
// were that language's own.
art::Image paintIn(const art::ImageAsset& a, art::Lang lang, int density, bool& translated) {
    art::PaintDensity at(density);
    art::setLanguage(lang);
    const int before = art::translatedCount();
    art::Image img(a.width, a.height, a.bleed);
    a.paint(img);
    translated = art::translatedCount() != before;
    art::setLanguage(art::kOwnLanguage);
    return img;
}

// Where a language's own version of a file goes: lang/<code>/ mirrors the
// asset folder, densities included (the engine reads it the same way).
std::string languageFile(art::Lang lang, const std::string& name) {
    return std::string("lang/") + art::languageCode(lang) + "/" + name;
}

// A picture's file at a density: "2x/images/..." (1x where it always was).
std::string densityFile(const std::string& name, int density) {
    return density == 1 ? name : std::to_string(density) + "x/" + name;
}

const std::vector<int>& densitiesOf(const art::ImageAsset& a) {
    static const std::vector<int> one = {1};
    return a.densities ? art::paintDensities() : one;
}

// The languages other than the shared Chinese that have a picture of their
// own: those whose words it changed (painted at 1x to find out).
std::vector<art::Lang> ownLanguages(const art::ImageAsset& a) {
    std::vector<art::Lang> out;
    for (art::Lang lang : art::languages()) {
        bool translated = false;
        if (lang != art::kOwnLanguage) paintIn(a, lang, 1, translated);
        if (translated) out.push_back(lang);
    }
    return out;
}

// Runs the jobs on a few threads; the first failure is thrown here.
void runAll(const std::vector<std::function<void()>>& jobs) {
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex m;
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            try {
                jobs[i]();
            } catch (...) {
                std::lock_guard<std::mutex> lock(m);
                if (!failure) failure = std::current_exception();
            }
        }
        // Pango keeps a font map per thread: let it go with the thread.
        pango_cairo_font_map_set_default(nullptr);
    };
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}

void printManifest() {
    for (const auto& a : art::imageManifest()) {
        const auto own = ownLanguages(a);
        for (int d : densitiesOf(a)) {
            const int w = (a.width + a.bleed.left + a.bleed.right) * d;
            const int h = (a.height + a.bleed.top + a.bleed.bottom) * d;
            std::printf("%s %d %d\n", densityFile(a.name, d).c_str(), w, h);
            for (art::Lang lang : own)
                std::printf("%s %d %d\n", languageFile(lang, densityFile(a.name, d)).c_str(), w, h);
        }
    }
    std::printf("%s 512 512\n", art::kAppIconSvg);
    for (const auto& s : art::soundManifest()) std::printf("%s 0 0\n", s.name.c_str());
}

// The game's list of its pictures (engine/pictures.h reads it): size in
// points, densities, the languages with a picture of their own, the bleed.
std::string pictureList(const std::vector<std::vector<art::Lang>>& own) {
    std::string out =
        "# Sweet Link's pictures: path, size in points, densities, languages with a picture of their own,\n"
        "# and points painted beyond the size (left, top, right, bottom). Written by assetgen.\n";
    const auto& images = art::imageManifest();
    for (size_t i = 0; i < images.size(); ++i) {
        const art::ImageAsset& a = images[i];
        if (!a.densities) continue;
        out += a.name + " " + std::to_string(a.width) + " " + std::to_string(a.height) + " ";
        for (int d : densitiesOf(a)) out += (d == densitiesOf(a).front() ? "" : ",") + std::to_string(d);
        for (size_t k = 0; k < own[i].size(); ++k)
            out += (k ? "," : " lang=") + std::string(art::languageCode(own[i][k]));
        const art::Bleed& b = a.bleed;
        if (b.left || b.top || b.right || b.bottom)
            out += " bleed=" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) +
                   "," + std::to_string(b.bottom);
        out += "\n";
    }
    return out;
}

void generate(const std::string& out) {
    namespace fs = std::filesystem;
    auto save = [&](const art::Image& img, const std::string& name) {
        const fs::path path = fs::path(out) / name;
        fs::create_directories(path.parent_path());
        img.save(path.string());
    };
    // Chinese is the shared set; each other language keeps the pictures
    // whose words it changed, under lang/<code>/. Every game picture is
    // painted at each density. The contact sheet shows every 1x file, the
    // languages' own ones after the shared (by their names).
    const auto& images = art::imageManifest();
    std::vector<std::vector<art::Lang>> own(images.size());
    art::Library lib;
    std::mutex libMutex;
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < images.size(); ++i)
        for (art::Lang lang : art::languages())
            jobs.push_back([&, i, lang] {
                const art::ImageAsset& a = images[i];
                bool translated = false;
                art::Image first = paintIn(a, lang, 1, translated);
                if (lang != art::kOwnLanguage && !translated) return;
                auto fileFor = [&](int d) {
                    const std::string file = densityFile(a.name, d);
                    return lang == art::kOwnLanguage ? file : languageFile(lang, file);
                };
                for (int d : densitiesOf(a))
                    if (d != 1) save(paintIn(a, lang, d, translated), fileFor(d));
                const std::string name = fileFor(1);
                save(first, name);
                std::lock_guard<std::mutex> lock(libMutex);
                if (lang != art::kOwnLanguage) own[i].push_back(lang);
                lib.emplace(name, std::move(first));
            });
    for (const art::SoundAsset& sound : art::soundManifest())
        jobs.push_back([&out, s = &sound] {
            const fs::path path = fs::path(out) / s->name;
            fs::create_directories(path.parent_path());
            // The background loop is long: a lower rate keeps it small and quick to encode.
            art::writeMp3(path.string(), s->synth(), s->name == "musics/lisent.mp3" ? 80 : 112);
        });
    // The longest first (the background loop, the large pictures), so no
    // thread is left with one at the end.
    std::reverse(jobs.begin(), jobs.end());
    runAll(jobs);
    for (auto& langs : own) std::sort(langs.begin(), langs.end());
    std::ofstream(fs::path(out) / "pictures.list") << pictureList(own);  // the engine's kPictureList
    art::writeAppIconSvg((fs::path(out) / art::kAppIconSvg).string());
    art::writeContactSheet(lib, (fs::path(out) / "contact-sheet.png").string());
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
    art::releaseLibraries();
    return 0;
}
