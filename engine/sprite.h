// Images: the texture cache, frames cut from a texture, and sprites.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/pictures.h"

namespace engine {

// A picture known to the engine, in points: its size comes from the asset
// folder's picture list (or, in a folder without one, from its file's
// header), so pictures load headless too; a renderer picks the density it
// draws it at and attaches its own pixels. Points are the same at every
// density: a 2x file holds twice as many pixels each way.
struct Texture {
    std::string path;  // as the game names it, e.g. "images/t01.png"
    std::string file;  // its 1x file, in the game's language (see assetPath)
    // The whole picture in points, its bleed included.
    int width = 0;
    int height = 0;
    // Points of picture beyond the part the game places (full-window
    // pictures reach past it on windows of another shape; see Node::setCoversWindow).
    Insets bleed;
    std::vector<int> densities{1};
    // The file at one of its densities (densityFor picks which).
    std::string fileAt(int density) const;

private:
    friend const Texture& texture(const std::string& path);
    std::vector<std::string> files_;  // by position in densities
};

// Thrown when an image or sound the game names is not there.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads each image once per language and keeps it for the life of the process.
const Texture& texture(const std::string& path);

// A rectangle of a texture, in pixels, origin at the image's top left.
struct SpriteFrame {
    const Texture* texture = nullptr;
    Rect rect;
    static SpriteFrame whole(const std::string& path);
    static SpriteFrame cut(const std::string& path, Rect rect);
};

class Sprite : public Node {
public:
    static std::unique_ptr<Sprite> create(const std::string& image);
    static std::unique_ptr<Sprite> create(const SpriteFrame& frame);

    // Shows another frame; the content size becomes the frame's size.
    void setFrame(const SpriteFrame& frame);
    const SpriteFrame& frame() const { return frame_; }
    const std::string& image() const { return frame_.texture->path; }

    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "sprite"; }

private:
    SpriteFrame frame_;
};

}  // namespace engine
