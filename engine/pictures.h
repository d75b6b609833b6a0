// The game's pictures as the asset folder's list (pictures.list, written by
// the asset generator) describes them: each picture's size in points, the
// screen densities it is painted at, the languages that have a version of
// their own, and how far a full-window picture reaches beyond its size (its
// bleed, shown around the view on windows of another shape). A picture
// keeps its name and its size in points at every density; its file at
// density d sits under "<d>x/" (none at 1x), in the language overlay too:
//
//     images/t01.png                 1x       lang/en/images/level/back_1.png     English, 1x
//     2x/images/t01.png              2x       lang/en/3x/images/level/back_1.png  English, 3x
//
// One line of the list: path, width and height in points, the densities,
// then optionally the languages of its own and its bleed (left, top,
// right, bottom in points):
//
//     images/level/bj.png 480 800 1,2,3 lang=en bleed=100,150,100,150
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

struct PictureInfo {
    int width = 0, height = 0;           // points, as the game places the picture
    Insets bleed;                        // points of picture beyond that on each side
    std::vector<int> densities;          // ascending, e.g. 1, 2, 3
    std::vector<std::string> languages;  // those with a version of their own
};

// The list's name in the asset folder.
constexpr const char* kPictureList = "pictures.list";

// Reads a list; false on a malformed line, which `error` names.
bool parsePictureList(const std::string& text, std::map<std::string, PictureInfo>& out, std::string& error);

// The picture in the list of the asset folder (setAssetRoot), read once per
// folder; null when the folder has no list (pictures are then read from
// their 1x files) or the list does not hold it. A malformed list is an
// AssetError.
const PictureInfo* pictureInfo(const std::string& path);
// Whether the asset folder has a list at all.
bool hasPictureList();

// The density of art to draw with where one point of a picture covers this
// many pixels: the lowest available at or above it, else the highest.
int densityFor(float pixelsPerPoint, const std::vector<int>& available);

// A picture's file at a density, relative to the asset folder (or to a
// language's overlay): "images/x.png" at 2 is "2x/images/x.png".
std::string densityPath(const std::string& relative, int density);

}  // namespace engine
