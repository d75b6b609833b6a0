/*
 * Loads the asset folder's picture list and answers lookups from it, and works out which density
 * to draw with and where its file lies. pictureInfo and hasPictureList both go through listFor,
 * which reads the list on first need and holds one folder's list at a time. Changing the asset
 * root replaces that list at the next lookup, so a PictureInfo pointer must not be kept across the
 * change. parsePictureList works only on its arguments.
 */
#include "engine/pictures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/services.h"
#include "engine/sprite.h"

namespace engine {

namespace {

// Splits "a,b,c".
std::vector<std::string> commaList(const std::string& s) {
    // Empty items inside the text are kept, but a trailing comma adds none: "1,,2" gives three
    // items, "1,2," two.
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, ',')) out.push_back(item);
    return out;
}

bool wholeNumber(const std::string& s, int low, int high, int& out) {
    // Six digits at most keep atoi within range. Signs and spaces fail the digit check below.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::atoi(s.c_str());
    return out >= low && out <= high;
}

struct Loaded {
    std::string root;
    bool present = false;
    std::map<std::string, PictureInfo> pictures;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

const Loaded& listFor(const std::string& root) {
    Loaded& l = loaded();
    // An empty root marks that nothing valid is loaded, so it never counts as a hit.
    if (l.root == root && !root.empty()) return l;
    l = Loaded{};
    l.root = root;
    std::ifstream in(root + "/" + kPictureList, std::ios::binary);
    // A missing list is no error: the root is remembered with present false, and the file is not
    // looked for again until the root changes.
    if (!in) return l;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parsePictureList(text.str(), l.pictures, error)) {
        l.root.clear();  // read again next time, and fail again
        throw AssetError("the picture list " + root + "/" + kPictureList + " is damaged: " + error);
    }
    l.present = true;
    return l;
}

}  // namespace

bool parsePictureList(const std::string& text, std::map<std::string, PictureInfo>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string path, w, h, densities, extra;
        PictureInfo info;
        // Sets the error and returns false, so each check can fail in a single return statement.
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (!(words >> path >> w >> h >> densities)) return bad("expected: path width height densities");
        if (!wholeNumber(w, 1, 16384, info.width) || !wholeNumber(h, 1, 16384, info.height))
            return bad("bad size " + w + " x " + h);
        for (const std::string& d : commaList(densities)) {
            int v = 0;
            // Densities must rise strictly, because densityFor takes the first that is large
            // enough; "1,3,2" fails at the 2.
            if (!wholeNumber(d, 1, 4, v) || (!info.densities.empty() && v <= info.densities.back()))
                return bad("bad densities " + densities);
            info.densities.push_back(v);
        }
        if (info.densities.empty()) return bad("no densities");
        while (words >> extra) {
            if (extra.rfind("lang=", 0) == 0) {
                info.languages = commaList(extra.substr(5));
            } else if (extra.rfind("bleed=", 0) == 0) {
                const auto sides = commaList(extra.substr(6));
                int v[4] = {};
                if (sides.size() != 4) return bad("bleed needs four sides");
                for (int i = 0; i < 4; ++i)
                    if (!wholeNumber(sides[static_cast<size_t>(i)], 0, 16384, v[i])) return bad("bad bleed " + extra);
                info.bleed = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                              static_cast<float>(v[3])};
            } else {
                return bad("unknown field " + extra);
            }
        }
        // emplace refuses a path already present. Entries read before a failure stay in out, so a
        // caller must not use it after false.
        if (!out.emplace(path, info).second) return bad(path + " is listed twice");
    }
    return true;
}

const PictureInfo* pictureInfo(const std::string& path) {
    const Loaded& l = listFor(assetRoot());
    auto it = l.pictures.find(path);
    return it == l.pictures.end() ? nullptr : &it->second;
}

bool hasPictureList() {
    return listFor(assetRoot()).present;
}

int densityFor(float pixelsPerPoint, const std::vector<int>& available) {
    // With 1, 2 and 3 available, 1.5 takes 2, 2.005 still takes 2, and 4 falls back to 3.
    if (available.empty()) return 1;
    // A hair above a whole density (rounding in a window's fit) still takes it.
    for (int d : available)
        if (static_cast<float>(d) >= pixelsPerPoint - 0.01f) return d;
    return available.back();
}

std::string densityPath(const std::string& relative, int density) {
    return density <= 1 ? relative : std::to_string(density) + "x/" + relative;
}

}  // namespace engine
