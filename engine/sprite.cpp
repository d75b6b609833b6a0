#include "engine/sprite.h"

#include <fstream>
#include <map>

#include "engine/language.h"
#include "engine/render.h"
#include "engine/services.h"

namespace engine {

namespace {

// Width and height from a PNG's header chunk.
bool readPngSize(const std::string& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (head[i] != sig[i]) return false;
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    w = be32(16);
    h = be32(20);
    return w > 0 && h > 0;
}

}  // namespace

const Texture& texture(const std::string& path) {
    // Keyed by language too: a process that changes its language (a test
    // that plays both) gets each language's own picture.
    static std::map<std::string, Texture> cache;
    std::string key = language() + ":" + path;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Texture t;
    t.path = path;
    t.file = assetPath(path);
    if (!readPngSize(t.file, t.width, t.height))
        throw AssetError("missing or unreadable image " + path + " (looked for " + t.file + ")");
    return cache.emplace(key, t).first->second;
}

SpriteFrame SpriteFrame::whole(const std::string& path) {
    const Texture& t = engine::texture(path);
    return {&t, {0, 0, static_cast<float>(t.width), static_cast<float>(t.height)}};
}

SpriteFrame SpriteFrame::cut(const std::string& path, Rect rect) {
    return {&engine::texture(path), rect};
}

std::unique_ptr<Sprite> Sprite::create(const std::string& image) {
    return create(SpriteFrame::whole(image));
}

std::unique_ptr<Sprite> Sprite::create(const SpriteFrame& frame) {
    auto s = std::make_unique<Sprite>();
    s->setAnchor(0.5f, 0.5f);
    s->setFrame(frame);
    return s;
}

void Sprite::setFrame(const SpriteFrame& frame) {
    frame_ = frame;
    setContentSize({frame.rect.width, frame.rect.height});
}

void Sprite::draw(Renderer& renderer, const Affine& toWorld) {
    if (!frame_.texture || frame_.rect.width <= 0 || frame_.rect.height <= 0) return;
    renderer.drawImage(*frame_.texture, frame_.rect, contentSize(), toWorld, {color(), static_cast<uint8_t>(opacity())},
                       Blend::Normal);
}

}  // namespace engine
