// The game's generated art and sound, checked against what the game's code
// loads and against what a player sees and hears.
#include <SDL.h>
#include <SDL_mixer.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/language.h"
#include "engine/pictures.h"
#include "file_fixture.h"
#include "game/rules/items.h"
#include "pictures.h"
#include "png_fixture.h"
#include "words.h"

namespace fs = std::filesystem;

namespace {

// The build passes the folder in as a macro. Manifest names are relative to it, so a full path is
// this, a slash and the name.
const std::string kAssets = SWEETLINK_ASSET_DIR;

// One manifest line without its name. A sound's line still carries two numbers, because manifest()
// reads three fields for each entry.
struct Entry {
    int width = 0, height = 0;  // 0 for sounds
};

// Runs a command through the shell and returns what it wrote to standard output. The exit status
// is not passed on, so a command that could not start looks like one that printed nothing: an
// empty string.
std::string run(const std::string& command) {
    // pclose as the deleter closes the pipe and waits for the child on every way out. A unique_ptr
    // does not call its deleter for null, so a failed popen needs no special care.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p) return {};
    std::string out;
    char buf[4096];
    // A read may fill only part of the buffer, so exactly n bytes are appended, with no terminator
    // involved. Zero bytes end the loop.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
    return out;
}

// The generator's own table, as it prints it.
const std::map<std::string, Entry>& manifest() {
    // The generator runs once, at the first call, and every test then shares this map. It is never
    // changed afterwards, so iterators into it stay valid across tests.
    static const std::map<std::string, Entry> m = [] {
        std::map<std::string, Entry> out;
        // An entry is three fields parted by blanks, such as "images/number.png 338 34". Reading
        // stops at the first entry that does not fit this form, and a name printed twice keeps its
        // last size.
        std::istringstream in(run(std::string(ASSETGEN_PATH) + " --manifest"));
        std::string name;
        Entry e;
        while (in >> name >> e.width >> e.height) out[name] = e;
        return out;
    }();
    return m;
}

// Takes the size from the PNG header without decoding the picture. The signature fills bytes 0 to
// 7, the chunk length 8 to 11, "IHDR" 12 to 15, the width 16 to 19 and the height 20 to 23, hence
// the minimum of 24 bytes. On false, w and h are left as they were.
bool pngSize(const fs::path& p, int& w, int& h) {
    const std::string d = fixture::readFile(p);
    if (d.size() < 24 || d.compare(1, 3, "PNG") != 0 || d.compare(12, 4, "IHDR") != 0) return false;
    // PNG numbers are stored with the highest byte first. Each char goes through unsigned char
    // because a plain char may be signed, and a byte such as 0x90 would then spoil the higher
    // bits. Example: bytes 0, 0, 1, 82 give 256 + 82 = 338.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(d[at]) << 24) | (static_cast<unsigned char>(d[at + 1]) << 16) |
               (static_cast<unsigned char>(d[at + 2]) << 8) | static_cast<unsigned char>(d[at + 3]);
    };
    w = static_cast<int>(be32(16));
    h = static_cast<int>(be32(20));
    return true;
}

// Asset paths written as string literals in C++ source text.
std::set<std::string> assetLiterals(const std::string& source) {
    // Group 1 is the path without its quotes. A name and an extension are required, so a bare
    // folder does not match, and backslashes are barred, so a path between escaped quotes does not
    // match either.
    static const std::regex literal(R"re("((?:images|musics)/[^"\\\s]+\.(?:png|mp3))")re");
    std::set<std::string> out;
    // Iterates over all matches; the set folds a path used in several places into one.
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) out.insert((*it)[1]);
    return out;
}

// The numbers the game fills into its "%d" file patterns. An unknown pattern
// expands to nothing and is reported.
std::vector<std::string> expand(const std::string& path) {
    // Only the first "%d" is looked for. A path without one is already a file name and comes back
    // alone.
    const size_t at = path.find("%d");
    if (at == std::string::npos) return {path};
    // Keyed by the file name without its folder. A new numbered pattern in the game needs a row
    // here, with every number the game can fill in, or the test of the loaded files fails on it.
    static const std::vector<std::pair<std::string, std::vector<int>>> fills = {
        {"t0%d.png", {1, 2, 3, 4, 5}},
        {"dt%d.png", {101, 102, 103, 104, 105, 201, 202, 203, 204, 205, 301, 302, 303, 304, 305, 900}},
        {"tt00%d.png", {1, 2, 3, 4, 5, 6}},
        {"xing_%d.png", {1, 2, 3}},
    };
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
    // file name.
    const std::string file = path.substr(path.rfind('/') + 1);
    for (const auto& [pattern, values] : fills) {
        if (file != pattern) continue;
        std::vector<std::string> out;
        // Puts the number in place of the two characters "%d": "images/dt%d.png" with 101 becomes
        // "images/dt101.png".
        for (int v : values) out.push_back(path.substr(0, at) + std::to_string(v) + path.substr(at + 2));
        return out;
    }
    // The empty result is the signal for an unknown pattern; a known one gives at least one name.
    return {};
}

// A generated PNG decoded for looking at its pixels; it owns the cairo surface. If loading fails,
// w and h stay 0, so a check of the size reports it before any pixel is read.
struct Picture {
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> s{nullptr, cairo_surface_destroy};
    int w = 0, h = 0;
    explicit Picture(const std::string& name)
        : s(cairo_image_surface_create_from_png((kAssets + "/" + name).c_str()), cairo_surface_destroy) {
        // On failure cairo hands back a surface in an error state rather than null, so the status
        // is what tells whether there is a picture.
        if (cairo_surface_status(s.get()) == CAIRO_STATUS_SUCCESS) {
            w = cairo_image_surface_get_width(s.get());
            h = cairo_image_surface_get_height(s.get());
        }
    }
    // The raw 32-bit value: alpha in the top byte, then red, green and blue, already multiplied by
    // alpha in cairo's ARGB format. Nothing checks the range; x must lie in 0 to w - 1 and y in 0
    // to h - 1.
    uint32_t pixel(int x, int y) const { return pixelOf(s.get(), x, y); }
    int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }
    // Static, so that a surface fresh from a painter can be read the same way as a loaded file.
    static uint32_t pixelOf(cairo_surface_t* surface, int x, int y) {
        // Cairo asks for a flush before its memory is read directly, so that pending drawing has
        // reached it.
        cairo_surface_flush(surface);
        const unsigned char* d = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // The stride counts bytes and may be larger than four times the width, so the row is found
        // on the byte pointer and only then is x counted in whole pixels.
        return reinterpret_cast<const uint32_t*>(d + y * stride)[x];
    }
};

// How much two silhouettes (alpha above one half) overlap: 1 = the same shape.
double overlap(const Picture& a, const Picture& b) {
    // Pixels solid in both pictures divided by pixels solid in at least one: 900 shared out of
    // 1000 covered gives 0.9. The loops follow a's size, so b must be at least as large.
    int both = 0, either = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const bool in_a = a.alpha(x, y) > 128, in_b = b.alpha(x, y) > 128;
            both += in_a && in_b;
            either += in_a || in_b;
        }
    // Two pictures without a solid pixel count as the same shape, which also avoids dividing by
    // zero.
    return either ? static_cast<double>(both) / either : 1.0;
}

}  // namespace

// Compares in both directions: first each manifest entry against the disk, then each file on the
// disk against the manifest.
TEST(AssetFiles, EveryManifestEntryIsWrittenWithItsSizeAndNothingElse) {
    // With an empty or cut-off manifest the loop below would pass having checked next to nothing,
    // so the count is tested first.
    ASSERT_GT(manifest().size(), 100u) << "assetgen --manifest printed too little";
    for (const auto& [name, e] : manifest()) {
        const fs::path p = fs::path(kAssets) / name;
        ASSERT_TRUE(fs::exists(p)) << name;
        if (name.ends_with(".png")) {
            int w = 0, h = 0;
            ASSERT_TRUE(pngSize(p, w, h)) << name << " is no PNG";
            EXPECT_EQ(w, e.width) << name;
            EXPECT_EQ(h, e.height) << name;
        } else {
            // The manifest holds no size for a sound, so here it only has to be more than a stub;
            // the sound tests decode it.
            EXPECT_GT(fs::file_size(p), 1000u) << name;
        }
    }
    for (const auto& f : fs::recursive_directory_iterator(kAssets)) {
        if (!f.is_regular_file()) continue;
        const std::string rel = fs::relative(f.path(), kAssets).string();
        // These two lie beside the generated files without being manifest entries.
        if (rel == "contact-sheet.png" || rel == engine::kPictureList) continue;
        EXPECT_TRUE(manifest().count(rel)) << "stray file " << rel;
    }
    // The contact sheet has no manifest size to compare with; it only has to have a PNG header.
    int w = 0, h = 0;
    EXPECT_TRUE(pngSize(fs::path(kAssets) / "contact-sheet.png", w, h));
}

// The tests of the loaded files rest on this scanner and on expand(). If either missed names,
// those tests would check less and still pass.
TEST(AssetFiles, LiteralScannerFindsFilesAndPatternsButNotFolders) {
    const std::string source = R"src(
        auto* s = engine::Sprite::create("images/games/bj.png");
        playEffect("musics/menu.mp3"); std::snprintf(b, n, "images/dt%d.png", code);
        engine::setAssetRoot(dir); // holds "images/" and "musics/"
        const char* quoted = "say \"images/x.png\"";
    )src";
    // The folders in the comment line and the escaped path in the last line of the source are
    // absent here on purpose.
    std::set<std::string> want = {"images/games/bj.png", "musics/menu.mp3", "images/dt%d.png"};
    EXPECT_EQ(assetLiterals(source), want);
    // Five codes in each of the three hundreds, plus 900, make 16.
    EXPECT_EQ(expand("images/dt%d.png").size(), 16u);
    EXPECT_EQ(expand("images/level/xing_%d.png").back(), "images/level/xing_3.png");
    EXPECT_TRUE(expand("images/unknown_%d.png").empty());
}

// Reads the game's sources as text and collects each whole path literal. A path put together in
// another way is not seen by the scan, which is why the item table's pictures are added by hand
// below.
TEST(AssetFiles, EveryFileTheGameLoadsExistsWithItsManifestSize) {
    std::set<std::string> loaded;
    for (const auto& f : fs::recursive_directory_iterator(SWEETLINK_GAME_SOURCES)) {
        const std::string ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        for (const std::string& lit : assetLiterals(fixture::readFile(f.path()))) {
            // One literal can stand for many files, and each of them has to exist, not just one.
            const auto names = expand(lit);
            EXPECT_FALSE(names.empty()) << f.path() << ": no known numbers for the pattern " << lit;
            loaded.insert(names.begin(), names.end());
        }
    }
    // A wrong source folder would give an empty set, and the checks below would then pass without
    // looking at a file.
    ASSERT_FALSE(loaded.empty()) << "no asset paths found under " << SWEETLINK_GAME_SOURCES;
    // The pictures the game takes from the item table: the item buttons and the tutorial's item pages.
    for (const items::Item& item : items::kItems) loaded.insert(item.image);
    // Tutorial pages count from 1, so the last page number is included.
    for (int page = 1; page <= items::kTutorialItemPages; ++page) loaded.insert(items::tutorialPageImage(page));
    for (const std::string& name : loaded) {
        auto it = manifest().find(name);
        // Ends the test at a missing name, because the iterator is dereferenced further down.
        ASSERT_NE(it, manifest().end()) << name << " is loaded by the game but not generated";
        // A sound only needs its manifest entry here; it has no width or height to compare.
        if (!name.ends_with(".png")) continue;
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(fs::path(kAssets) / name, w, h)) << name;
        EXPECT_EQ(w, it->second.width) << name;
        EXPECT_EQ(h, it->second.height) << name;
    }
}

// The output must depend on nothing but the generator's input: no clock, random seed or output
// folder may leave a trace in a file. A second run into a fresh folder is compared with the first,
// file by file.
TEST(AssetFiles, RegeneratingGivesByteIdenticalFiles) {
    fixture::TempDir tmp;
    const std::string out = tmp.file("again");
    ASSERT_EQ(std::system((std::string(ASSETGEN_PATH) + " --out " + out).c_str()), 0);
    int compared = 0;
    for (const auto& f : fs::recursive_directory_iterator(kAssets)) {
        if (!f.is_regular_file()) continue;
        const fs::path rel = fs::relative(f.path(), kAssets);
        ASSERT_TRUE(fs::exists(fs::path(out) / rel)) << rel;
        // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which would print both binary
        // files when they differ.
        EXPECT_TRUE(fixture::readFile(f.path()) == fixture::readFile(fs::path(out) / rel))
            << rel << " differs between two runs";
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(manifest().size()) + 2)
        << "every file, the contact sheet and the picture list";
}

// ---------------------------------------------------------------- pictures

TEST(AssetPictures, NumberStripHoldsOneGlyphPerCellWithClearBorders) {
    // Thirteen cells of 26 pixels make 338 across. The cell bounds below are worked out from these
    // numbers, so the size is settled first.
    Picture p("images/number.png");
    ASSERT_EQ(p.w, 13 * 26);
    ASSERT_EQ(p.h, 34);
    for (int cell = 0; cell < 13; ++cell) {
        int ink = 0, border = 0;
        for (int y = 0; y < p.h; ++y) {
            // Adds up the alpha of the cell's first and last column; cell 1, for example, spans x
            // = 26 to 51. Alpha is never negative, so a sum of zero means that each of these
            // pixels is fully clear.
            border += p.alpha(cell * 26, y) + p.alpha(cell * 26 + 25, y);
            // Counts pixels more than half opaque, so a faint smear does not pass for a glyph.
            for (int x = cell * 26; x < cell * 26 + 26; ++x) ink += p.alpha(x, y) > 128;
        }
        EXPECT_GT(ink, 20) << "cell " << cell << " is empty";
        EXPECT_EQ(border, 0) << "cell " << cell << " runs into its neighbour";
    }
}

// Pictures drawn in the open (panels, ribbons, buttons, words) keep their
// drawing inside the picture, at every density: ink on an edge row or
// column means a ribbon's arch, a gem or a letter was cut off there.
// (Full-screen pictures, the number strip whose digits fill their cells and
// the glows are meant to reach their edges, so they are not listed.)
TEST(AssetPictures, DrawingsAreNotCutByTheirPictureEdges) {
    // Named by the path the game loads; the loops below add the language folder and the density. A
    // new picture drawn in the open has to be added here to be covered.
    const char* pictures[] = {"images/XinShou.png",
                              "images/games/DaoJuTiShi_1.png",
                              "images/games/DaoJuTiShi_2.png",
                              "images/tankuang/stop.png",
                              "images/tankuang/shibai.png",
                              "images/tankuang/xun.png",
                              "images/tankuang/win.png",
                              "images/tankuang/over.png",
                              "images/games/winner.png",
                              "images/games/ready.png",
                              "images/games/go.png",
                              "images/tankuang/heng.png",
                              "images/tankuang/shu.png",
                              "images/tankuang/shi.png",
                              "images/tankuang/tong.png",
                              "images/games/ShangChange_btn.png",
                              "images/Shop/Shop.png",
                              "images/level/Guan_1.png",
                              "images/insert/title.png"};
    for (const char* name : pictures) {
        for (const std::string prefix : {"", "lang/en/"}) {
            for (int density : {1, 2, 3}) {
                const std::string path = prefix + engine::densityPath(name, density);
                // Only the English file may be absent, since a picture without words has none. A
                // missing shared picture goes on and fails the width check below.
                if (!prefix.empty() && !std::filesystem::exists(kAssets + "/" + path)) continue;
                SCOPED_TRACE(path);
                Picture p(path);
                ASSERT_GT(p.w, 0);
                // The strongest alpha found on each edge. One opaque pixel is enough to fail,
                // however long the edge; an average would hide it.
                int top = 0, bottom = 0, left = 0, right = 0;
                for (int x = 0; x < p.w; ++x)
                    top = std::max(top, p.alpha(x, 0)), bottom = std::max(bottom, p.alpha(x, p.h - 1));
                for (int y = 0; y < p.h; ++y)
                    left = std::max(left, p.alpha(0, y)), right = std::max(right, p.alpha(p.w - 1, y));
                // A faint shadow may touch an edge; a drawn line may not.
                EXPECT_LE(top, 80) << "cut at the top";
                // The limit of 80 out of 255 is a little under a third of full opacity, the same
                // for all four edges.
                EXPECT_LE(bottom, 80) << "cut at the bottom";
                EXPECT_LE(left, 80) << "cut at the left";
                EXPECT_LE(right, 80) << "cut at the right";
            }
        }
    }
}

TEST(AssetPictures, CandyKindsDifferInShapeAndSpecialsKeepTheirKindsShape) {
    // Picture owns its surface and cannot be copied, so each one is built in place in the vector.
    std::vector<Picture> plain;
    // Index 0 holds t01, so kind k here is file number k + 1.
    for (int k = 1; k <= 5; ++k) plain.emplace_back("images/t0" + std::to_string(k) + ".png");
    // Starting b after a compares each of the ten pairs once and never a picture with itself.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_LT(overlap(plain[a], plain[b]), 0.85) << "kinds " << a << " and " << b << " look alike";
    for (int k = 0; k < 5; ++k)
        for (int special : {101, 201, 301}) {
            // The special's code is the base plus the kind's index: k = 2 with base 201 gives
            // dt203, which is held against t03.
            Picture s("images/dt" + std::to_string(special + k) + ".png");
            EXPECT_GT(overlap(plain[k], s), 0.95) << "dt" << special + k;
        }
    // Everything stays inside the 100 x 100 box, which is shown at 0.8 in a 68.6 cell.
    for (const auto& [name, e] : manifest()) {
        // Taken from the manifest rather than from a list, so a newly generated candy is checked
        // as well.
        if (!(name.starts_with("images/t0") || name.starts_with("images/dt"))) continue;
        Picture p(name);
        ASSERT_EQ(p.w, 100) << name;
        int edge = 0;
        // One index walks all four edges at once: top and bottom rows, left and right columns, at
        // 0 and 99.
        for (int i = 0; i < 100; ++i)
            edge = std::max({edge, p.alpha(i, 0), p.alpha(i, 99), p.alpha(0, i), p.alpha(99, i)});
        // Much stricter than the 80 allowed for panels: even a candy's soft shadow has to fade out
        // before the edge.
        EXPECT_LT(edge, 8) << name << " touches its edge";
    }
}

TEST(AssetPictures, StripedSpecialsShowTheirDirection) {
    // Row specials are striped across, column specials up and down: along a
    // stripe the brightness hardly changes, across it, it changes a lot.
    auto variation = [](const Picture& p, bool alongRows) {
        // Adds up the change in brightness between neighbouring pixels, stepping either along the
        // rows or down the columns. A large total means that stripes are being crossed.
        const unsigned char* d = cairo_image_surface_get_data(p.s.get());
        const int stride = cairo_image_surface_get_stride(p.s.get());
        auto lum = [&](int x, int y) {
            uint32_t v = reinterpret_cast<const uint32_t*>(d + y * stride)[x];
            // The plain sum of red, green and blue, from 0 to 765. Alpha is left out.
            return static_cast<int>(((v >> 16) & 0xff) + ((v >> 8) & 0xff) + (v & 0xff));
        };
        long total = 0;
        // Stays in the middle of the 100-pixel picture, away from the outline, whose own contrast
        // would blur the result. The inner loop stops at 68 because each step looks at j + 1. Both
        // directions take 40 lines of 39 steps, so their totals can be compared.
        for (int i = 30; i < 70; ++i)
            for (int j = 30; j < 69; ++j)
                total += alongRows ? std::abs(lum(j + 1, i) - lum(j, i)) : std::abs(lum(i, j + 1) - lum(i, j));
        return total;
    };
    for (int k = 1; k <= 5; ++k) {
        Picture row("images/dt10" + std::to_string(k) + ".png"), col("images/dt20" + std::to_string(k) + ".png");
        // Stripes that run across change from row to row, so the walk down the columns must give
        // more than twice the total of the walk along the rows. The column special on the next
        // lines has to show the reverse.
        EXPECT_GT(variation(row, false), 2 * variation(row, true)) << "dt10" << k;
        EXPECT_GT(variation(col, true), 2 * variation(col, false)) << "dt20" << k;
    }
}

TEST(AssetPictures, AppIconComesAtEveryDesktopAndPhoneSizeShowingTheSameHeart) {
    // Desktop menus, docks and the web app manifest look these names up.
    const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 192, 256, 512};
    // The widths of all PNG icons. The maskable ones count too, but a set keeps each width once,
    // so their 192 and 512 add nothing new.
    std::set<int> made;
    for (const auto& [name, e] : manifest())
        if (name.starts_with("icons/") && name.ends_with(".png")) made.insert(e.width);
    // Comparing whole sets catches a size that is missing as well as one that is not in the list.
    EXPECT_EQ(made, std::set<int>(sizes.begin(), sizes.end()));
    // The share of the icon that is the red heart, in the middle third.
    auto redShare = [](const Picture& p) {
        const unsigned char* d = cairo_image_surface_get_data(p.s.get());
        const int stride = cairo_image_surface_get_stride(p.s.get());
        int red = 0, all = 0;
        // Whole-number division sets the bounds: for the 16-pixel icon they are 5 and 10, so
        // pixels 5 to 9 are read each way, 25 in all.
        for (int y = p.h / 3; y < 2 * p.h / 3; ++y)
            for (int x = p.w / 3; x < 2 * p.w / 3; ++x, ++all) {
                const uint32_t v = reinterpret_cast<const uint32_t*>(d + y * stride)[x];
                const int r = (v >> 16) & 0xff, g = (v >> 8) & 0xff;
                // Strong red with little green; blue is not looked at.
                red += r > 150 && g < 110;
            }
        return static_cast<double>(red) / all;
    };
    // The largest icon has the finest detail, so its share is the yardstick for the others. It
    // must be mostly heart itself, or agreeing with it would prove little.
    const double big = redShare(Picture("icons/sweetlink-512.png"));
    EXPECT_GT(big, 0.6);
    for (int n : sizes) {
        const std::string name = "icons/sweetlink-" + std::to_string(n) + ".png";
        Picture p(name);
        ASSERT_EQ(p.w, n) << name;
        ASSERT_EQ(p.h, n) << name;
        // A rounded tile: clear corners, an opaque middle, and the same heart at every size.
        EXPECT_LT(std::max({p.alpha(0, 0), p.alpha(n - 1, 0), p.alpha(0, n - 1), p.alpha(n - 1, n - 1)}), 40) << name;
        // For these even sizes, n / 2 is one of the four pixels around the exact centre.
        EXPECT_EQ(p.alpha(n / 2, n / 2), 255) << name;
        // The tolerance leaves room for the smallest icons: at 16 pixels a single one of the 25
        // pixels is already worth 0.04.
        EXPECT_NEAR(redShare(p), big, 0.15) << name;
    }
}

// The scalable icon is the same picture as the PNGs, drawn in vectors: an
// SVG renderer (librsvg, as desktops use) paints it at any size within a few
// per cent of the PNG of that size.
TEST(AssetPictures, ScalableAppIconLooksLikeThePngsAtEverySize) {
    // Looked for first, so that a machine without the renderer gets this message and not a failed
    // drawing further down.
    ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null"), 0)
        << "rsvg-convert missing: run scripts/test, which installs it";
    const std::string svg = kAssets + "/icons/sweetlink.svg";
    const std::string text = fixture::readFile(svg);
    ASSERT_NE(text.find("<svg"), std::string::npos);
    // An embedded bitmap could match the PNGs below and still turn blurred when enlarged.
    EXPECT_EQ(text.find("<image"), std::string::npos) << "a raster picture inside the vector icon";
    fixture::TempDir tmp;
    for (int n : {16, 48, 128, 512}) {
        // The temporary folder outlives the loop, and each size has a file name of its own, so no
        // drawing overwrites another.
        const std::string out = tmp.file("icon-" + std::to_string(n) + ".png");
        ASSERT_EQ(
            std::system(("rsvg-convert -w " + std::to_string(n) + " -h " + std::to_string(n) + " " + svg + " -o " + out)
                            .c_str()),
            0);
        // Picture looks inside the asset folder, so the file drawn into the temporary folder is
        // loaded by hand, with the same ownership.
        std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> drawn(
            cairo_image_surface_create_from_png(out.c_str()), cairo_surface_destroy);
        Picture painted("icons/sweetlink-" + std::to_string(n) + ".png");
        ASSERT_EQ(cairo_surface_status(drawn.get()), CAIRO_STATUS_SUCCESS) << n;
        ASSERT_EQ(cairo_image_surface_get_width(drawn.get()), n);
        ASSERT_EQ(painted.w, n);
        // Mean difference per channel, premultiplied, over the whole square.
        double diff = 0;
        const auto* a = cairo_image_surface_get_data(drawn.get());
        const auto* b = cairo_image_surface_get_data(painted.s.get());
        // The two surfaces may pad their rows differently, so each is stepped by its own stride.
        const int sa = cairo_image_surface_get_stride(drawn.get()),
                  sb = cairo_image_surface_get_stride(painted.s.get());
        // Here x counts bytes, four for each pixel. The bytes become int before the subtraction,
        // so a negative difference is kept and abs works.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < 4 * n; ++x) diff += std::abs(a[y * sa + x] - b[y * sb + x]);
        // The sum covers 4 * n * n bytes, and the mean may reach 5 % of 255, that is 12.75. This
        // leaves room for two renderers to smooth edges in their own ways.
        EXPECT_LT(diff / (4.0 * n * n), 255 * 0.05) << "at " << n << " pixels";
    }
}

TEST(AssetPictures, MaskableIconFillsItsSquareAndKeepsTheHeartInTheSafeCircle) {
    // Phones cut a maskable icon to their own shape (circle, squircle,
    // teardrop): only the middle circle of 40 % radius is sure to show.
    for (int n : {192, 512}) {
        const std::string name = "icons/maskable-" + std::to_string(n) + ".png";
        Picture p(name);
        ASSERT_EQ(p.w, n) << name;
        // Read once for each picture; the pointer belongs to p and is good only until the end of
        // this round.
        const unsigned char* d = cairo_image_surface_get_data(p.s.get());
        const int stride = cairo_image_surface_get_stride(p.s.get());
        // A picture saved without alpha is opaque (its top byte means nothing).
        const bool withAlpha = cairo_image_surface_get_format(p.s.get()) == CAIRO_FORMAT_ARGB32;
        // Three counts over the whole square: pixels not fully opaque, and red ones outside and
        // inside the circle.
        int clear = 0, redOutside = 0, redInside = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const uint32_t v = reinterpret_cast<const uint32_t*>(d + y * stride)[x];
                const int r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
                // Even slightly clear pixels count, since the tile has to reach every corner of
                // the square.
                clear += withAlpha && (v >> 24) < 255;
                // Measured from the pixel's own centre, hence the half, to the centre of the
                // square. The test below compares squares and needs no root: at 192 pixels the
                // radius is 76.8. The conditional there picks which counter to raise.
                const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
                // The heart's red (the tile's deep pink has more blue).
                const bool red = r > 150 && g < 110 && b < 105;
                (dx * dx + dy * dy > 0.4 * 0.4 * n * n ? redOutside : redInside) += red;
            }
        EXPECT_EQ(clear, 0) << name << ": not full bleed";
        EXPECT_EQ(redOutside, 0) << name << ": the heart reaches past the safe circle";
        // At least 4 % of the square must be red, more than 1474 pixels at 192. Without this, an
        // icon with no heart at all would pass the check before it.
        EXPECT_GT(redInside, n * n / 25) << name << ": no heart (" << redInside << " red pixels)";
    }
}

// ---------------------------------------------------------------- languages

// The pictures a language has of its own: lang/<code>/images/... in the
// manifest, named by the path the game loads.
std::map<std::string, Entry> languageFiles(const std::string& code) {
    // The keys lose their language folder: "lang/en/images/level/bj.png" is stored as
    // "images/level/bj.png", so they can be looked up in manifest() directly. A language without
    // pictures gives an empty map.
    std::map<std::string, Entry> out;
    // The closing slash keeps a code from also matching a longer one that begins with the same
    // letters.
    const std::string prefix = "lang/" + code + "/";
    for (const auto& [name, e] : manifest())
        if (name.starts_with(prefix)) out[name.substr(prefix.size())] = e;
    return out;
}

TEST(AssetLanguages, EveryEnglishPictureReplacesASharedOneOfTheSameSizeWithOtherWords) {
    const auto english = languageFiles("en");
    for (const auto& [name, e] : english) {
        SCOPED_TRACE(name);
        auto shared = manifest().find(name);
        // Has to stop here when nothing is found, as the next lines read the shared entry.
        ASSERT_NE(shared, manifest().end()) << "an English picture with no shared one";
        EXPECT_EQ(e.width, shared->second.width);
        EXPECT_EQ(e.height, shared->second.height);
        // Equal bytes would mean that the painter ran without its words being changed.
        EXPECT_FALSE(fixture::readFile(fs::path(kAssets) / "lang/en" / name) ==
                     fixture::readFile(fs::path(kAssets) / name))
            << "the English picture is the Chinese one";
    }
    // Chinese is the shared set: it has no folder of its own.
    EXPECT_TRUE(languageFiles("zh").empty());
    // The manifest alone would not show a folder left on the disk, so the disk is asked as well.
    EXPECT_FALSE(fs::exists(fs::path(kAssets) / "lang/zh"));
    // Every picture with words, from buttons to pages, has its English form;
    // pictures without words, and the logo (the game's name stays Chinese, its
    // subtitle is English already), exist once.
    const char* worded[] = {
        "images/insert/play.png",       "images/level/back_1.png",       "images/level/back_2.png",
        "images/level/bj.png",          "images/Shop/ShangCheng.png",    "images/Shop/Shop.png",
        "images/Shop/buy_btn_1.png",    "images/Shop/buy_btn_2.png",     "images/games/tiaojian.png",
        "images/games/ready.png",       "images/games/go.png",           "images/games/winner.png",
        "images/XinShou.png",           "images/games/DaoJuTiShi_1.png", "images/games/DaoJuTiShi_2.png",
        "images/tankuang/stop.png",     "images/tankuang/xun.png",       "images/tankuang/win.png",
        "images/tankuang/over.png",     "images/tankuang/num.png",       "images/tankuang/shibai.png",
        "images/tankuang/off.png",      "images/tankuang/goto_1.png",    "images/tankuang/goto_2.png",
        "images/tankuang/end_1.png",    "images/tankuang/end_2.png",     "images/tankuang/start_1.png",
        "images/tankuang/start_2.png",  "images/tankuang/agen_1.png",    "images/tankuang/agen_2.png",
        "images/tankuang/btn_menu.png", "images/tankuang/btn_agen.png",  "images/tankuang/btn_next.png",
    };
    // This catches a worded picture that was never given an English form; the loop at the top only
    // sees those that have one. A picture that gains words belongs in this list.
    for (const char* name : worded) EXPECT_TRUE(english.count(name)) << name << " has no English form";
    for (const char* name : {"images/insert/title.png", "images/t01.png", "images/number.png", "images/games/bj.png",
                             "images/tankuang/kong.png", "icons/sweetlink-64.png"})
        EXPECT_FALSE(english.count(name)) << name << " has no words, it needs one picture";
}

// The same scan as for the manifest test, but for PNGs only and through the language lookup, so
// that the size cannot change with the language.
TEST(AssetLanguages, EveryFileTheGameLoadsExistsInBothLanguagesWithOneSize) {
    std::set<std::string> loaded;
    for (const auto& f : fs::recursive_directory_iterator(SWEETLINK_GAME_SOURCES)) {
        const std::string ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        for (const std::string& lit : assetLiterals(fixture::readFile(f.path())))
            for (const std::string& name : expand(lit))
                if (name.ends_with(".png")) loaded.insert(name);
    }
    ASSERT_FALSE(loaded.empty());
    for (const std::string& name : loaded) {
        // The first index is the language, 0 for Chinese and 1 for English; the second is 0 for
        // the width and 1 for the height.
        int sizes[2][2] = {};
        int i = 0;
        for (const char* code : {"zh", "en"}) {
            // As the engine looks it up: the language's own file, else the shared one.
            fs::path file = fs::path(kAssets) / "lang" / code / name;
            // Chinese comes this way for every picture, since it may have no folder; English does
            // so for pictures without words. For those both sizes come from one file.
            if (!fs::exists(file)) file = fs::path(kAssets) / name;
            ASSERT_TRUE(pngSize(file, sizes[i][0], sizes[i][1])) << code << " " << name;
            ++i;
        }
        EXPECT_EQ(sizes[0][0], sizes[1][0]) << name;
        EXPECT_EQ(sizes[0][1], sizes[1][1]) << name;
    }
}

TEST(AssetLanguages, EnglishPicturesGetEnglishWordsOrNone) {
    // Every text a painter writes goes through say(): in English a Chinese
    // text without a table entry is an error rather than Chinese in an
    // English picture; the game's name stays, numbers and Latin text pass.
    struct Case {
        // Also holds texts that are not Chinese, to show which ones pass through unchanged.
        const char* chinese;
        const char* english;  // null: an error
    } cases[] = {
        {"开始游戏", "Play"},
        {"再来一次", "Retry"},
        {"水晶", "Crystals"},
        {"甜", "甜"},
        {"12680", "12680"},
        {"SWEET LINK", "SWEET LINK"},
        {"没有这句话", nullptr},
        {"开始游戏 ", nullptr},
        {"Crystals ×20", "Crystals ×20"},
    };
    // Each text is said in both languages. The game's own language must accept even the sentence
    // that is in no table. The entry with a trailing blank fails in English because a key has to
    // match to the last character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chinese);
        art::setLanguage(art::kOwnLanguage);
        EXPECT_EQ(art::say(c.chinese), c.chinese);
        art::setLanguage(engine::languageIndex("en"));
        // A null stands for an expected exception, so it is sorted out before anything is compared
        // with it.
        if (c.english)
            EXPECT_EQ(art::say(c.chinese), c.english);
        else
            EXPECT_THROW(art::say(c.chinese), std::runtime_error);
    }
    // The painters' language is shared state that outlives this test, so it is set back for
    // whichever test paints next.
    art::setLanguage(art::kOwnLanguage);
}

// What a picture says in a language, painted from an item table.
template <class Paint>
std::vector<std::string> wordsPainted(art::Lang lang, int w, int h, Paint paint) {
    // Language and recorder are both shared state of the painters: they are set before painting
    // and reset after it, so calls must not be nested. The picture itself is thrown away; only the
    // texts drawn on it are returned, in the order they were recorded.
    std::vector<std::string> said;
    art::setLanguage(lang);
    art::recordDrawnTexts(&said);
    art::Image img(w, h);
    paint(img);
    // The recorder holds a pointer to the local vector, so it has to be taken off before the
    // function returns.
    art::recordDrawnTexts(nullptr);
    art::setLanguage(art::kOwnLanguage);
    return said;
}

// Compares whole drawn texts, not parts: a sentence painted in two pieces is not found by its full
// wording.
bool saysSomewhere(const std::vector<std::string>& said, const std::string& words) {
    return std::find(said.begin(), said.end(), words) != said.end();
}

// Tests that paint let go of the painters' font caches at the end, as the generator does.
struct PainterCleanUp : ::testing::Environment {
    // Google Test calls this once, after the last test has run, so no test can still need the
    // fonts.
    void TearDown() override { art::releaseLibraries(); }
};
// Initialising this variable registers the environment before main runs the tests. Google Test
// owns the object and deletes it.
const auto* const kPainterCleanUp = ::testing::AddGlobalTestEnvironment(new PainterCleanUp);

TEST(AssetPaintedTable, TheTutorialPaintsThePriceTheGameCharges) {
    // The bomb (item page 1) at the game's price, then at another: the page's
    // words follow the table, in both languages.
    const int bomb = items::itemIndex("ZhaDan");
    // A copy, so that the price can be changed here without touching the table the game uses.
    std::vector<items::Item> table(std::begin(items::kItems), std::end(items::kItems));
    // Whole-number division finds the page, and pages count from 1. With two items to a page, for
    // example, indexes 0 and 1 would lie on page 1 and index 2 on page 2.
    const int page = bomb / items::kItemsPerTutorialPage + 1;
    struct Case {
        const char* lang;
        const char* atTwenty;
        const char* atThirty;
    };
    const Case cases[] = {{"zh", "道具用完后，每次消耗 20 水晶", "道具用完后，每次消耗 30 水晶"},
                          {"en", "None left? Each use costs 20 crystals", "None left? Each use costs 30 crystals"}};
    // Ties the expected sentences to the game: when the real price changes, this line fails first
    // and the texts above must follow.
    ASSERT_EQ(table[static_cast<size_t>(bomb)].price, 20);
    for (const auto& c : cases) {
        const art::Lang lang = engine::languageIndex(c.lang);
        // Set again for each language, because the round before left the price at 30.
        table[static_cast<size_t>(bomb)].price = 20;
        auto said = wordsPainted(lang, 420, 620, [&](const art::Image& i) { art::paintItemPage(i, page, table); });
        EXPECT_TRUE(saysSomewhere(said, c.atTwenty)) << c.lang;
        table[static_cast<size_t>(bomb)].price = 30;
        said = wordsPainted(lang, 420, 620, [&](const art::Image& i) { art::paintItemPage(i, page, table); });
        EXPECT_TRUE(saysSomewhere(said, c.atThirty)) << c.lang;
        // Catches a page that paints the new price beside a fixed old one.
        EXPECT_FALSE(saysSomewhere(said, c.atTwenty)) << c.lang << ": the old price is gone";
    }
    // The generated page is the one painted from the game's table.
    art::Image fromTable(420, 620);
    // Painted without a table argument. wordsPainted() has put the language back to the game's
    // own, so the result can be compared with the shared picture.
    art::paintItemPage(fromTable, page);
    Picture generated(items::tutorialPageImage(page));
    ASSERT_EQ(generated.w, 420);
    // Not a single pixel may differ. The width is checked above so that the loops stay inside the
    // picture.
    int differ = 0;
    for (int y = 0; y < 620; ++y)
        for (int x = 0; x < 420; ++x) differ += generated.pixel(x, y) != Picture::pixelOf(fromTable.surface(), x, y);
    EXPECT_EQ(differ, 0);
}

TEST(AssetPaintedTable, TheShopBoardPaintsEachPacksContents) {
    // Everything the board says, one text after another.
    auto allSaid = [](const std::vector<std::string>& said) {
        // The bar after each text lets a search ask for a whole text: "|Crystals ×20|" does not
        // match inside "Crystals ×200". The very first text has no bar in front of it, so it
        // cannot be found in that form.
        std::string all;
        for (const std::string& s : said) all += s + "|";
        return all;
    };
    // A copy again; the changes below do not reach the game's packs.
    std::vector<items::Pack> packs(std::begin(items::kShopPacks), std::end(items::kShopPacks));
    const std::string en = allSaid(wordsPainted(engine::languageIndex("en"), 440, 700,
                                                [&](const art::Image& i) { art::paintShopBoard(i, packs); }));
    // The first five are searched for without bars, so they may be part of a longer text; the
    // other four must each be a text of their own.
    for (const char* words : {"Crystals ×200", "Time ×5", "Bomb ×10", "Same Colour ×5", "Cross ×3", "|Crystals ×20|",
                              "|Crystals ×45|", "|Crystals ×100|", "|Crystals ×150|"})
        EXPECT_NE(en.find(words), std::string::npos) << words << " in " << en;
    // Changes one item count and one crystal amount, then paints in the other language. Numbers
    // fixed in the painter would show the old contents.
    packs[0].items[static_cast<size_t>(items::itemIndex("ShiZi"))] = 7;
    packs[3].crystals = 110;
    const std::string zh =
        allSaid(wordsPainted(art::kOwnLanguage, 440, 700, [&](const art::Image& i) { art::paintShopBoard(i, packs); }));
    EXPECT_NE(zh.find("十字 ×7"), std::string::npos) << zh;
    EXPECT_NE(zh.find("|水晶 ×110|"), std::string::npos) << zh;
    // The old amount must be gone, which shows that the board replaced it and did not merely add
    // the new one.
    EXPECT_EQ(zh.find("|水晶 ×100|"), std::string::npos) << zh;
}

// ---------------------------------------------------------------- sounds

class AssetSounds : public ::testing::Test {
protected:
    // Opens the audio device once for all sound tests, since each of them decodes through it.
    static void SetUpTestSuite() {
        // Has to come before SDL_Init, which picks the driver. The dummy driver lets the tests run
        // on a machine without a sound card.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        // decode() relies on this format: signed 16-bit samples in two channels, so four bytes for
        // each moment of sound, 44100 times a second.
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        // Closed in the reverse order of opening: the device, then the decoders, then SDL.
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    // Decoded samples, one channel, -1..1.
    static std::vector<float> decode(const std::string& name) {
        // SDL_mixer decodes the whole file and converts it to the format of the open device,
        // whatever the file itself holds.
        Mix_Chunk* c = Mix_LoadWAV((kAssets + "/" + name).c_str());
        // An empty result means that loading failed; the caller then prints the reason from
        // Mix_GetError().
        if (!c) return {};
        std::vector<float> out(c->alen / 4);
        const auto* s = reinterpret_cast<const Sint16*>(c->abuf);
        // Samples alternate left and right, so index 2 * i takes the left channel only. Dividing
        // by 32768 maps the lowest value, -32768, to exactly -1.
        for (size_t i = 0; i < out.size(); ++i) out[i] = s[2 * i] / 32768.0f;
        Mix_FreeChunk(c);
        return out;
    }
    // The loudest absolute value from `from` up to, but not including, `to`. An end past the last
    // sample is cut back, and an empty range gives 0.
    static float peak(const std::vector<float>& v, size_t from, size_t to) {
        float m = 0;
        for (size_t i = from; i < to && i < v.size(); ++i) m = std::max(m, std::abs(v[i]));
        return m;
    }
};

TEST_F(AssetSounds, EverySoundIsA44kHzMp3ThatDecodesAsEffectAndMusicWithinItsLength) {
    const struct {
        const char* name;
        // Bounds on the decoded length, both included.
        double minSeconds, maxSeconds;
    } sounds[] = {
        // Feedback while playing: short.
        {"musics/menu.mp3", 0.05, 0.3},
        {"musics/remove.mp3", 0.1, 0.6},
        {"musics/down.mp3", 0.1, 0.6},
        // The start cue runs with the 2 s "ready"/"go" pictures.
        {"musics/readygo.mp3", 1.8, 2.5},
        {"musics/win.mp3", 0.8, 2.5},
        {"musics/over.mp3", 0.8, 2.5},
        {"musics/goto.mp3", 0.5, 1.8},
        {"musics/lisent.mp3", 20, 40},
    };
    // Together with the manifest lookup this keeps the list complete: a sound added to the
    // generator changes the count and must get its limits here.
    EXPECT_EQ(std::size(sounds), static_cast<size_t>(std::count_if(manifest().begin(), manifest().end(),
                                                                   [](auto& e) { return e.first.ends_with(".mp3"); })));
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.name);
        const std::string data = fixture::readFile(fs::path(kAssets) / s.name);
        ASSERT_GT(data.size(), 4u);
        const auto b1 = static_cast<unsigned char>(data[1]), b2 = static_cast<unsigned char>(data[2]);
        EXPECT_EQ(static_cast<unsigned char>(data[0]), 0xff) << "starts with an MPEG frame";
        // The mask drops the lowest bit, which only says whether a checksum follows, so 0xfa and
        // 0xfb both pass.
        EXPECT_EQ(b1 & 0xfe, 0xfa) << "MPEG-1 layer III";
        // Two bits hold the sample rate, and 0 means 44.1 kHz in MPEG-1. Example: 0x90 gives 0,
        // while 0x94 gives 1, which is 48 kHz.
        EXPECT_EQ((b2 >> 2) & 3, 0) << "44.1 kHz";

        const std::vector<float> v = decode(s.name);
        ASSERT_FALSE(v.empty()) << Mix_GetError();
        // decode() keeps one value for each moment, so the count divided by the rate is the length
        // in seconds.
        const double seconds = v.size() / 44100.0;
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
        EXPECT_GT(peak(v, 0, v.size()), 0.2f) << "audible";
        // It starts from silence and ends in it: no click when it starts or stops.
        EXPECT_LT(peak(v, 0, 3), 0.02f);
        // The last three samples, as the line above took the first three.
        EXPECT_LT(peak(v, v.size() - 3, v.size()), 0.02f);

        // Music goes through another loader than effects do, so a file that decoded above could
        // still be refused here.
        Mix_Music* m = Mix_LoadMUS((kAssets + "/" + s.name).c_str());
        EXPECT_TRUE(m) << Mix_GetError();
        if (m) Mix_FreeMusic(m);
    }
}

TEST_F(AssetSounds, BackgroundLoopJoinsItsEndToItsStartWithoutAJump) {
    const std::vector<float> v = decode("musics/lisent.mp3");
    // More than 20 seconds of samples, which also keeps the ranges below inside the vector.
    ASSERT_GT(v.size(), 20u * 44100);
    // Half a millisecond either side of the seam is near silence, so the jump
    // from the last sample to the first is inaudible; elsewhere it is full of music.
    EXPECT_LT(peak(v, v.size() - 22, v.size()), 0.02f);
    // At 44100 samples a second, 22 samples last about half a millisecond.
    EXPECT_LT(peak(v, 0, 22), 0.02f);
    // One second either side of the middle. Without it a silent file would pass both checks of the
    // seam.
    EXPECT_GT(peak(v, v.size() / 2 - 44100, v.size() / 2 + 44100), 0.2f);
}
