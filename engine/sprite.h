// Images: the texture cache, frames cut from a texture, and sprites.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/node.h"

namespace engine {

// An image file known to the engine. Its pixel size is read from the file
// itself, so images load headless too; a renderer attaches its own pixels.
struct Texture {
    std::string path;  // as the game names it, e.g. "images/t01.png"
    std::string file;  // the file it was read from, in the game's language (see assetPath)
    int width = 0;
    int height = 0;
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
